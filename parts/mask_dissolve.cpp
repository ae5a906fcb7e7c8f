// A picture dissolved to colour 0 in the order of a mask picture: the mask pixel's value v says
// at which step (v + 1) the picture's pixel goes, so low values go first and 255 never goes.
// Each step retires one mask value by zeroing it in the mask, so the mask itself remembers every
// pixel that has gone.
#include <cstring>

#include "archive/picture_archive.h"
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

// The passes go in blocks of 16 bytes through local copies: a select on each byte of the block
// instead of a branch, which the compiler can do in vector registers. Writing a byte back
// unchanged is the same as leaving it.
constexpr int block = 16;
static_assert(pictureBytes % block == 0);

void retireMaskValue(uint8_t* mask, uint8_t value) {
  for (int p = 0; p < pictureBytes; p += block) {
    uint8_t m[block];
    std::memcpy(m, mask + p, block);
    for (int k = 0; k < block; ++k) m[k] = m[k] == value ? 0 : m[k];
    std::memcpy(mask + p, m, block);
  }
}

void clearWhereMaskIsZero(uint8_t* frame, const uint8_t* mask) {
  for (int p = 0; p < pictureBytes; p += block) {
    uint8_t f[block], m[block];
    std::memcpy(f, frame + p, block);
    std::memcpy(m, mask + p, block);
    for (int k = 0; k < block; ++k) f[k] = m[k] == 0 ? 0 : f[k];
    std::memcpy(frame + p, f, block);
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
