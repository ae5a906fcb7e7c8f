// The intro on the first song: the title fades in from black, two overlay areas of a second
// picture glow through palette colour 1 (up to a light grey, then green down to black), and after
// a fade two more pictures appear on song orders 4 and 6, the last one held for 9.5 seconds.
#include "archive/picture_archive.h"
#include "gfx/raster.h"
#include "gfx/screen.h"
#include "music/song_position.h"
#include "parts/parts.h"
#include "stage/globals.h"
#include "stage/stage.h"

namespace {

// The title palette as the DAC holds it once loaded; the fade-in climbs towards it.
uint8_t fadeTarget[768];

// Overlay areas of the overlay picture, laid at the same place over the title.
struct OverlayArea {
  int32_t x, y, lastCol, lastRow;
};
constexpr OverlayArea upperOverlay{0, 0, 146, 58};
constexpr OverlayArea lowerOverlay{124, 142, 183, 57};

void blitOverlay(const OverlayArea& area) {
  blitRect(area.x, area.y, area.x, area.y, area.lastCol, area.lastRow, 320, 320, workBuffer3, workBuffer2, 1);
}

// Title plus both overlays, colour 0 of the overlays letting the title through. The buffers do
// not change during the ramps, so every frame is the same picture under a new colour 1.
void composeFrame() {
  copyPicture(workBuffer3, workBuffer1);
  blitOverlay(upperOverlay);
  blitOverlay(lowerOverlay);
  copyPicture(screen, workBuffer3);
}

// One step of the fade-in: every component still below its target goes up by one.
void raiseTowardsTarget() {
  for (int i = 0; i < 256; ++i) {
    getPaletteEntry(uint8_t(i));
    if (scratchRed < fadeTarget[i]) ++scratchRed;
    if (scratchGreen < fadeTarget[256 + i]) ++scratchGreen;
    if (scratchBlue < fadeTarget[512 + i]) ++scratchBlue;
    setPaletteEntry(uint8_t(i), scratchRed, scratchGreen, scratchBlue);
  }
}

void endOnKey() {
  if (keyPressed()) shutdownShow(0);
}

}  // namespace

void introPart() {
  loadPicture(archivePalette, workBuffer2, 64000, 16);
  loadPicture(archivePalette, workBuffer1, 64000, 0);
  readPalette(fadeTarget);
  fadePalette(1);
  copyPicture(screen, workBuffer1);

  // 63 steps bring any component to its target; the 64th changes nothing but still waits.
  for (int step = 0; step < 64; ++step) {
    raiseTowardsTarget();
    waitMilliseconds(175);
  }
  endOnKey();

  waitForOrder(2);
  // Colour 1 climbs from black to a light grey with a touch of green.
  for (int k = 0; k <= 31; ++k) {
    if (k <= 3) {
      setPaletteEntry(1, uint8_t(k), uint8_t(k), uint8_t(k));
    } else {
      setPaletteEntry(1, uint8_t(k - 2), uint8_t(k), uint8_t(k - 1));
    }
    waitMilliseconds(200);
    composeFrame();
  }
  endOnKey();

  // Then pure green, one above the grey's green, down to black.
  for (int k = 32; k >= 0; --k) {
    setPaletteEntry(1, 0, uint8_t(k), 0);
    waitMilliseconds(100);
    composeFrame();
  }
  endOnKey();

  fadePalette(2);
  clearPicture(screen, 0);
  // The palette changes while the screen is all colour 0, so nothing shows until the cue.
  loadPicture(archivePalette, workBuffer1, 64000, 2);
  waitForOrder(4);
  copyPicture(screen, workBuffer1);

  waitForOrder(5);
  fadePalette(2);
  clearPicture(screen, 0);

  waitForOrder(6);
  loadPicture(archivePalette, workBuffer1, 64000, 3);
  copyPicture(screen, workBuffer1);
  waitMilliseconds(9500);
  endOnKey();
}
