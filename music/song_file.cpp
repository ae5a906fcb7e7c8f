// Song files read up to the module's own end (see song_file.h).
#include "music/song_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <new>

#include "platform/machine.h"
#include "platform/regular_file.h"

namespace {

// Read past the module's computed end, for writers that pad a field or store a sample in a
// form the count above does not foresee: the player ignores what follows the module.
constexpr uint64_t slackBytes = 1 << 20;
// A file whose structure gives no length is read whole up to this; a larger one is damaged.
constexpr uint64_t wholeFileLimit = 256ull << 20;
// Pieces read between two looks at the break request: a fraction of a second on a slow disk.
constexpr size_t pieceBytes = 4 << 20;

uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

struct FileSource {
  std::FILE* file;
  uint8_t buffer[64];
};

const uint8_t* readFromFile(void* source, uint64_t offset, size_t size) {
  auto* s = static_cast<FileSource*>(source);
  if (size > sizeof s->buffer || fseeko(s->file, off_t(offset), SEEK_SET) != 0 ||
      std::fread(s->buffer, 1, size, s->file) != size) {
    return nullptr;
  }
  return s->buffer;
}

// The length in bytes of the XM module at the start of the source, as its own structure gives
// it; 0 when the structure does not say (a damaged or unusual file).
uint64_t xmModuleLength(const uint8_t* (*readAt)(void*, uint64_t, size_t), void* source, uint64_t fileSize) {
  const uint8_t* head = readAt(source, 58, 16);
  if (!head) return 0;
  // Version 1.04 keeps the patterns before the instruments; older layouts are read whole.
  if (le16(head) < 0x0104) return 0;
  const uint64_t headerSize = le32(head + 2);
  const unsigned patterns = le16(head + 12), instruments = le16(head + 14);
  uint64_t at = 60 + headerSize;
  for (unsigned p = 0; p < patterns; ++p) {
    // Header length (counting itself), packing type, rows, packed data size.
    const uint8_t* h = readAt(source, at, 9);
    if (!h || le32(h) < 9) return 0;
    at += le32(h) + le16(h + 7);
    if (at > fileSize) return 0;
  }
  for (unsigned i = 0; i < instruments; ++i) {
    // Instrument header size, then at 27 the number of samples and at 29 the sample header size.
    const uint8_t* h = readAt(source, at, 33);
    if (!h) return 0;
    const uint64_t instrumentSize = le32(h);
    const unsigned samples = le16(h + 27);
    const uint64_t sampleHeaderSize = samples ? le32(h + 29) : 0;
    if (instrumentSize < 29 || (samples && sampleHeaderSize < 4)) return 0;
    at += instrumentSize;
    uint64_t data = 0;
    for (unsigned s = 0; s < samples; ++s) {
      const uint8_t* sh = readAt(source, at + s * sampleHeaderSize, 4);
      if (!sh) return 0;
      data += le32(sh);
    }
    at += samples * sampleHeaderSize + data;
    if (at > fileSize) return 0;
  }
  return at;
}

}  // namespace

bool readSongFile(const char* fileName, std::vector<uint8_t>& bytes) {
  std::FILE* file = openRegularFile(fileName);
  if (!file) return false;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> closer(file, std::fclose);
  struct stat st = {};
  if (fstat(fileno(file), &st) != 0) return false;
  const uint64_t fileSize = uint64_t(st.st_size);
  FileSource source{file, {}};
  const uint64_t length = xmModuleLength(readFromFile, &source, fileSize);
  uint64_t wanted = length ? std::min(fileSize, length + slackBytes) : fileSize;
  if (!length && fileSize > wholeFileLimit) wanted = wholeFileLimit;
  if (fseeko(file, 0, SEEK_SET) != 0) return false;
  bytes.clear();
  try {
    bytes.resize(size_t(wanted));
  } catch (const std::bad_alloc&) {
    errno = ENOMEM;
    return false;
  }
  for (uint64_t done = 0; done < wanted;) {
    deliverPendingBreak();
    const size_t n = size_t(std::min<uint64_t>(pieceBytes, wanted - done));
    if (std::fread(bytes.data() + done, 1, n, file) != n) {
      if (!std::ferror(file)) errno = EIO;
      return false;
    }
    done += n;
  }
  return true;
}
