// The picture archive reader. The file is opened, positioned, read and closed on every call, and
// each slot is read where it lies: bytes past the last slot are never read, and a short file
// serves every slot it holds whole. A file that cannot be opened, that is not a regular file (a
// FIFO, a device such as /dev/zero, a folder), or that ends before the slot does cannot show the
// picture: the display goes back to text mode and the process ends with a message.
#include "archive/picture_archive.h"

#include <cstdio>

#include "archive/archive_layout.h"
#include "gfx/screen.h"
#include "platform/data_files.h"
#include "platform/machine.h"
#include "platform/regular_file.h"

namespace {
[[noreturn]] void archiveFailed(std::FILE* file) {
  if (file) std::fclose(file);
  setVideoMode(3);
  std::printf("File corrupted/Missing: %s", archiveFileName);
  endProcess(1);
}
}  // namespace

void loadPicture(uint8_t* palette, uint8_t* dest, uint32_t size, int slot) {
  std::FILE* file = openRegularFile(dataFilePath(archiveFileName).c_str());
  if (!file) archiveFailed(nullptr);
  // A read that comes back short is a file that ends inside the slot.
  const long offset = long(archiveSlotOffset(slot));
  if (std::fseek(file, offset, SEEK_SET) != 0 || std::fread(dest, 1, size, file) != size) archiveFailed(file);
  if (std::fseek(file, offset + long(size), SEEK_SET) != 0 ||
      std::fread(palette, 1, archivePaletteBytes, file) != archivePaletteBytes) {
    archiveFailed(file);
  }
  std::fclose(file);
  for (int i = 0; i < 256; ++i) {
    scratchRed = palette[i * 3];
    scratchGreen = palette[i * 3 + 1];
    scratchBlue = palette[i * 3 + 2];
    setPaletteEntry(uint8_t(i), scratchRed, scratchGreen, scratchBlue);
  }
}
