// A picture dissolved to colour 0 in the order of a mask picture: the mask pixel's value v says
// at which step (v + 1) the picture's pixel goes, so low values go first and 255 never goes.
// Each step retires one mask value by zeroing it in the mask, so the mask itself remembers every
// pixel that has gone.

#include "archive/picture_archive.h"
#include "gfx/byte_lanes.h"
#include "gfx/raster.h"
#include "parts/mask_dissolve_step.h"
#include "parts/parts.h"
#include "stage/globals.h"
#include "stage/stage.h"

namespace {

constexpr int pictureSlot = 7;
constexpr int maskSlot = 9;
constexpr int32_t lastStep = 255;
constexpr uint32_t holdMs = 5000;

// The passes go eight bytes at a time (gfx/byte_lanes.h). Writing a byte back unchanged is the
// same as leaving it.
static_assert(pictureBytes % 8 == 0);

void retireMaskValue(uint8_t* mask, uint8_t value) {
  for (int p = 0; p < pictureBytes; p += 8) {
    const uint64_t m = loadLanes(mask + p);
    storeLanes(mask + p, m & nonZeroLanes(m ^ everyLane(value)));
  }
}

void clearWhereMaskIsZero(uint8_t* frame, const uint8_t* mask) {
  for (int p = 0; p < pictureBytes; p += 8) {
    storeLanes(frame + p, loadLanes(frame + p) & nonZeroLanes(loadLanes(mask + p)));
  }
}

}  // namespace

void runDissolveStep(int32_t dissolveStep) {
  // Step 1 retires value 0, which leaves those mask bytes as they are: the first step already
  // takes away every pixel whose mask value is 0.
  retireMaskValue(workBuffer2, uint8_t(dissolveStep - 1));
  copyPicture(workBuffer3, workBuffer1);
  clearWhereMaskIsZero(workBuffer3, workBuffer2);
  copyPicture(screen, workBuffer3);
}

void maskDissolvePart() {
  // The picture is loaded last, so its palette is the one in force for the whole part.
  loadPicture(archivePalette, workBuffer2, 64000, maskSlot);
  loadPicture(archivePalette, workBuffer1, 64000, pictureSlot);
  copyPicture(screen, workBuffer1);
  waitMilliseconds(holdMs);

  // No wait between the steps: the dissolve runs as fast as the machine allows, and since a copy
  // to the screen waits only until the previous one has been scanned out, one step is shown per
  // refresh.
  for (int32_t dissolveStep = 1; dissolveStep <= lastStep; ++dissolveStep) runDissolveStep(dissolveStep);
}
