// Lays the slots of vt.dat out at their fixed offsets and writes the file.
#include "tools/lib/archive_writer.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

// Checks each slot in order and copies its picture, then its palette, into a zero-filled buffer.
// The first problem throws, so a caller never gets a partly assembled file.
std::vector<uint8_t> assembleArchive(const std::vector<ArchiveSlot>& slots) {
  if (slots.size() != size_t(archiveSlotCount)) {
    throw std::invalid_argument("the archive needs " + std::to_string(archiveSlotCount) + " slots, got " +
                                std::to_string(slots.size()));
  }
  std::vector<uint8_t> file(archiveFileBytes, 0);
  uint32_t expectedOffset = 0;
  for (int slot = 0; slot < archiveSlotCount; ++slot) {
    const ArchiveSlot& s = slots[size_t(slot)];
    const std::string name = "slot " + std::to_string(slot);
    const uint32_t pictureBytes = archivePictureBytes(slot);
    if (s.picture.size() != pictureBytes) {
      throw std::invalid_argument(name + ": picture has " + std::to_string(s.picture.size()) +
                                  " bytes, the slot holds " + std::to_string(pictureBytes));
    }
    // Finds the first component above the 6-bit DAC range, with its byte position for the message.
    const auto tooBright = std::find_if(s.palette.begin(), s.palette.end(), [](uint8_t c) { return c > 63; });
    if (tooBright != s.palette.end()) {
      throw std::invalid_argument(name + ": palette byte " + std::to_string(tooBright - s.palette.begin()) + " is " +
                                  std::to_string(*tooBright) + ", above the DAC's 63");
    }
    // The reader finds a slot only by its fixed offset, so the layout must be gap-free.
    const uint32_t offset = archiveSlotOffset(slot);
    // Each slot must begin where the previous picture and palette ended. For example, a 320 x 200
    // = 64000-byte slot 0 puts slot 1 at 64000 + 768 = 64768.
    if (offset != expectedOffset) {
      throw std::logic_error(name + ": layout offset " + std::to_string(offset) +
                             " does not follow the previous slot at " + std::to_string(expectedOffset));
    }
    std::copy(s.picture.begin(), s.picture.end(), file.begin() + offset);
    std::copy(s.palette.begin(), s.palette.end(), file.begin() + offset + pictureBytes);
    expectedOffset = offset + pictureBytes + archivePaletteBytes;
  }
  // The last slot must end exactly at the end of the file, so no bytes are left unwritten.
  if (expectedOffset != archiveFileBytes) {
    throw std::logic_error("the slots end at " + std::to_string(expectedOffset) + ", the archive is " +
                           std::to_string(archiveFileBytes) + " bytes");
  }
  return file;
}

void writeArchiveFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  // "wb" truncates a .part file left over from an earlier run.
  const std::string temporary = path + ".part";
  std::FILE* out = std::fopen(temporary.c_str(), "wb");
  if (out == nullptr) {
    throw std::runtime_error("cannot create " + temporary + ": " + std::strerror(errno));
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // fclose is called even after a short fwrite, so the handle is released and errors from buffered
  // writes are counted.
  const bool closed = std::fclose(out) == 0;
  if (!written || !closed) {
    std::remove(temporary.c_str());
    throw std::runtime_error("cannot write " + temporary);
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    // The reason is taken before remove(), which can overwrite errno.
    const std::string reason = std::strerror(errno);
    std::remove(temporary.c_str());
    throw std::runtime_error("cannot rename " + temporary + " to " + path + ": " + reason);
  }
}
