// Reads the generated vt.dat once for all checks of this suite, and tells the reveal bands'
// words from their strips.
#include "tools/pictures/archive_view.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

const std::vector<uint8_t>& generatedArchive() {
  static const std::vector<uint8_t> bytes = [] {
    std::ifstream in(MORVANE_BUILD_DIR "/vt.dat", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
  }();
  return bytes;
}

SlotView archiveSlot(int slot) {
  const std::vector<uint8_t>& bytes = generatedArchive();
  if (bytes.size() != archiveFileBytes) throw std::runtime_error("vt.dat is missing or short");
  const uint8_t* picture = bytes.data() + archiveSlotOffset(slot);
  return SlotView(slot, picture, picture + archivePictureBytes(slot));
}

bool bandWordAt(const SlotView& atlas, int x, int y) {
  const auto c = atlas.colour(atlas.at(x, y));
  return atlas.at(x, y) != 0 && c[0] + c[1] + c[2] < darkInkBelow;
}
