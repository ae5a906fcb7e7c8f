// Picks the recipe of each archive slot.
#include "tools/lib/pictures.h"

#include <stdexcept>

#include "tools/lib/pictures/slots.h"

// Maps a slot number to its recipe. Only slot 15 reads a source file: credits.txt in dataDir.
ArchiveSlot drawPictureSlot(int slot, const std::string& dataDir) {
  using namespace pictures;
  switch (slot) {
    case 0: return drawTitle();
    case 1: return drawBumpMap();
    case 2: return drawFirstCue();
    case 3: return drawLastCue();
    case 4: return drawOpening();
    case 5: return drawTorusStamps();
    case 6: return drawMoreTorusStamps();
    case 7: return drawDissolvePicture();
    case 8: return drawTintBackground();
    case 9: return drawDissolveOrder();
    case 10: return drawDotDrawing();
    case 11: return drawAtlas();
    case 12: return drawCutouts();
    case 13: return drawLightRelief();
    case 14: return drawTextureBands();
    case 15: return drawCredits(dataDir + "/credits.txt");
    case 16: return drawOverlayWords();
    default: throw std::out_of_range("no archive slot " + std::to_string(slot));
  }
}

std::vector<ArchiveSlot> drawPictureArchive(const std::string& dataDir) {
  std::vector<ArchiveSlot> slots;
  // Slots are drawn in index order, so vector position equals slot number, as assembleArchive
  // expects. An exception from any recipe propagates and no partial archive is returned.
  for (int slot = 0; slot < archiveSlotCount; ++slot) slots.push_back(drawPictureSlot(slot, dataDir));
  return slots;
}
