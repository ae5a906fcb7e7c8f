// Picture cut-outs placed by the song: during orders 15 to 17 each frame is built from
// rectangles of one atlas picture on black, a first group on rows 1..59 and a second joining on
// rows 33..59. Two of them shake sideways through an eight-step table and one flashes on every
// other frame. Frames are paced by a fixed 80 ms pause, not by the retrace.
#include <cstdint>

#include "archive/picture_archive.h"
#include "gfx/raster.h"
#include "music/song_position.h"
#include "parts/parts.h"
#include "parts/shaking_cutouts_frame.h"
#include "stage/globals.h"
#include "stage/stage.h"

namespace {

constexpr int atlasSlot = 12;
constexpr uint16_t endOrder = 18;
constexpr uint32_t framePauseMs = 80;

int32_t jitterX[8];
int32_t jitterIndex;
int32_t strobePhase;

// One fresh reading of the song position per test: the order first, the row only if the order
// matches.
bool rowsOfOrder(uint16_t order, uint16_t firstRow, uint16_t lastRow) {
  if (songOrder != order) return false;
  const uint16_t row = songRow;
  return row >= firstRow && row <= lastRow;
}

bool rowWithin(uint16_t firstRow, uint16_t lastRow) {
  const uint16_t row = songRow;
  return row >= firstRow && row <= lastRow;
}

// Opaque copy of (lastCol + 1) x (lastRow + 1) atlas pixels into the frame.
void cutOut(int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t lastCol, int32_t lastRow) {
  blitRect(dstX, dstY, srcX, srcY, lastCol, lastRow, 320, 320, workBuffer2, workBuffer1, 0);
}

}  // namespace

void resetCutouts() {
  const int32_t positions[8] = {130, 128, 140, 134, 132, 136, 128, 120};
  for (int i = 0; i < 8; ++i) jitterX[i] = positions[i];
  jitterIndex = 0;
  strobePhase = 0;
}

bool runCutoutsFrame() {
  const uint16_t order = songOrder;
  if (order >= endOrder) return false;

  // Order 15. The first piece takes the order read for the loop test; its source span ends one
  // column past the row, so its last column is column 0 of the next atlas row.
  if (order == 15 && rowWithin(1, 59)) cutOut(jitterX[jitterIndex], 0, 164, 1, 156, 85);
  // The phase flips on every frame the condition holds and is kept while it does not.
  if (rowsOfOrder(15, 33, 59)) {
    if (strobePhase == 0) {
      cutOut(0, 0, 0, 0, 135, 141);
      strobePhase = 1;
    } else {
      strobePhase = 0;
    }
  }

  // Order 16: the second piece only with the first.
  if (rowsOfOrder(16, 1, 59)) {
    cutOut(0, 75, 176, 88, 138, 38);
    if (rowsOfOrder(16, 33, 59)) cutOut(130, 110, 209, 128, 110, 71);
  }

  // Order 17: the base piece on every row, the shaking pair with it on rows 33..59.
  if (songOrder == 17) {
    cutOut(91, 79, 0, 157, 137, 42);
    if (rowsOfOrder(17, 33, 59)) {
      cutOut(jitterX[jitterIndex], 50, 139, 169, 63, 16);
      cutOut(jitterX[jitterIndex], 140, 139, 169, 63, 16);
    }
  }

  jitterIndex = jitterIndex < 7 ? jitterIndex + 1 : 0;
  copyPicture(screen, workBuffer2);
  clearPicture(workBuffer2, 0);
  return true;
}

void shakingCutoutsPart() {
  clearPicture(screen, 0);
  loadPicture(archivePalette, workBuffer1, 64000, atlasSlot);
  resetCutouts();
  clearPicture(workBuffer2, 0);

  while (runCutoutsFrame()) waitMilliseconds(framePauseMs);
}
