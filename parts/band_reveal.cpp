// Two horizontal bands of a picture revealed from left to right in uneven, timed steps, each
// band starting on a song order, then one more block of the picture on order 23. Every step
// copies straight from the picture to the screen; nothing moves between steps.
#include <cstdint>

#include "archive/picture_archive.h"
#include "gfx/raster.h"
#include "music/song_position.h"
#include "parts/parts.h"
#include "stage/globals.h"
#include "stage/stage.h"

namespace {

constexpr int pictureSlot = 11;

// One step: wait for `order` (0: no wait), copy the rectangle, then pause `pauseMs` (0: none).
// The pauses run in full even when the song has moved on, so a band may still be growing when
// the order of the next one has already come; that next step then follows without a wait.
struct RevealStep {
  uint16_t order;
  int32_t dstX, dstY, srcX, srcY, lastCol, lastRow;
  uint32_t pauseMs;
};

}  // namespace

void bandRevealPart() {
  // Each step of a band copies its whole prefix from column 0, so what is shown is only ever
  // rewritten unchanged; the bands sit 4 columns right of where they lie in the picture.
  const RevealStep script[] = {
      {19, 4, 45, 0, 45, 25, 31, 0},
      {20, 4, 45, 0, 45, 59, 31, 100},
      {0, 4, 45, 0, 45, 76, 31, 1000},
      {0, 4, 45, 0, 45, 99, 31, 100},
      {0, 4, 45, 0, 45, 122, 31, 800},
      {0, 4, 45, 0, 45, 140, 31, 1500},
      {0, 4, 45, 0, 45, 173, 31, 500},
      {0, 4, 45, 0, 45, 192, 31, 50},
      {0, 4, 45, 0, 45, 205, 31, 50},
      {0, 4, 45, 0, 45, 216, 31, 50},
      {0, 4, 45, 0, 45, 225, 31, 0},
      {21, 4, 82, 0, 82, 26, 39, 0},
      {22, 4, 82, 0, 82, 51, 39, 100},
      {0, 4, 82, 0, 82, 69, 39, 100},
      {0, 4, 82, 0, 82, 83, 39, 100},
      {0, 4, 82, 0, 82, 94, 39, 100},
      {0, 4, 82, 0, 82, 116, 39, 100},
      {0, 4, 82, 0, 82, 153, 39, 4500},
      {0, 4, 82, 0, 82, 175, 39, 1500},
      {0, 4, 82, 0, 82, 191, 39, 100},
      {0, 4, 82, 0, 82, 205, 39, 0},
      // The block of columns 243..319, rows 35..116, shown 83 rows lower in the same columns.
      {23, 243, 118, 243, 35, 76, 81, 0},
  };

  clearPicture(workBuffer1, 0);
  clearPicture(screen, 0);
  loadPicture(archivePalette, workBuffer1, 64000, pictureSlot);

  for (const RevealStep& s : script) {
    if (s.order != 0) waitForOrder(s.order);
    blitRect(s.dstX, s.dstY, s.srcX, s.srcY, s.lastCol, s.lastRow, 320, 320, screen, workBuffer1, 0);
    if (s.pauseMs != 0) waitMilliseconds(s.pauseMs);
  }
}
