// The main song's opening picture and its beat flashes, then, in the dark, the masks and the
// palette ramp that the dot torus draws with.
//
// What this part leaves for the dot torus when it returns:
// - screen: all index 0, shown black;
// - DAC: entries 0..62 hold the ramp (k, 0, k) from black to magenta; entries 63..255 hold
//   slot 5's palette; archivePalette holds slot 5's palette (archive layout);
// - workBuffer1 and workBuffer2: all 0;
// - workBuffer3: mask of slot 5's picture, workBuffer4: mask of slot 6's picture, every byte 0
//   (0 in the picture) or 255 (anything else);
// - workBuffer5: untouched, still all 0 as the driver cleared it;
// - songOrder at least 4.
#include "archive/picture_archive.h"
#include "gfx/raster.h"
#include "gfx/screen.h"
#include "music/song_position.h"
#include "parts/parts.h"
#include "stage/globals.h"
#include "stage/stage.h"

namespace {

constexpr uint8_t flashColour = 138;

// The rows of order 3 that flash. songRow is one more than the pattern row, so these are the
// times while pattern rows 23, 25, 27 and 29 sound.
bool isFlashRow(uint16_t row) { return row == 24 || row == 26 || row == 28 || row == 30; }

}  // namespace

void openingPart() {
  loadPicture(archivePalette, workBuffer1, 64000, 4);
  copyPicture(screen, workBuffer1);

  while (songOrder < 3) {
    if (keyPressed()) shutdownShow(1);
  }

  clearPicture(workBuffer2, flashColour);
  // A flash row keeps flashing back to back as long as it lasts; the picture is always put back
  // after the 45 ms, also when order 4 has begun meanwhile.
  while (songOrder < 4) {
    if (isFlashRow(songRow)) {
      copyPicture(screen, workBuffer2);
      waitMilliseconds(45);
      copyPicture(screen, workBuffer1);
    }
  }

  clearPicture(screen, 0);
  clearPicture(workBuffer1, 0);
  clearPicture(workBuffer2, 0);

  // Slot 5 is loaded last, so its palette is the one the DAC keeps above the ramp.
  loadPicture(archivePalette, workBuffer4, 64000, 6);
  loadPicture(archivePalette, workBuffer3, 64000, 5);
  // Every byte that is not 0 becomes 255.
  for (int i = 0; i < pictureBytes; ++i) {
    if (workBuffer3[i] != 0) workBuffer3[i] = 255;
    if (workBuffer4[i] != 0) workBuffer4[i] = 255;
  }

  // Entry 0 turns black last, which makes the cleared screen black from here on.
  for (int k = 62; k >= 0; --k) setPaletteEntry(uint8_t(k), uint8_t(k), 0, uint8_t(k));
}
