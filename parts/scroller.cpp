// A picture of 320 x 1200 pixels scrolling up through the screen one row per frame, every
// non-zero pixel of it in white, over a background whose colours keep travelling along a ring
// of palette entries. workBuffer4 is exchanged for a block that holds the tall picture and one
// blank screen below it, so the last windows read blank rows instead of running off the end;
// the block is kept until shutdown.

#include "archive/picture_archive.h"
#include "gfx/byte_lanes.h"
#include "gfx/raster.h"
#include "gfx/screen.h"
#include "parts/parts.h"
#include "parts/scroller_frame.h"
#include "stage/globals.h"
#include "stage/stage.h"

uint8_t cycleLimit = 0;
int32_t cycleCounter = 0;
uint8_t carriedColour[3] = {};

namespace {

constexpr int tallSlot = 15;
constexpr int backgroundSlot = 9;
constexpr uint32_t tallPictureBytes = 384000;  // 1200 rows
constexpr uint32_t tallBufferBytes = 448000;   // 1400 rows: the picture and a blank screen
constexpr int frameCount = 1200;
constexpr uint32_t rowBytes = 320;
constexpr int rotationStepsPerFrame = 50;
constexpr uint32_t frameWaitMs = 20;
constexpr uint8_t white = 255;

// Eight bytes at a time (gfx/byte_lanes.h). Writing a byte back unchanged is the same as leaving it.
static_assert(pictureBytes % 8 == 0 && tallBufferBytes % 8 == 0);

// The tall picture is made two-valued once, so the overlay of every frame is a plain test for
// non-zero and its pixels all show in colour 255, whatever index they had.
static_assert(white == 0xFF, "a non-zero lane becomes 0xFF");
void binarise(uint8_t* bytes, uint32_t count) {
  for (uint32_t p = 0; p < count; p += 8) storeLanes(bytes + p, nonZeroLanes(loadLanes(bytes + p)));
}

void layOverlay(uint8_t* frame, const uint8_t* window) {
  for (int p = 0; p < pictureBytes; p += 8) {
    const uint64_t w = loadLanes(window + p);
    storeLanes(frame + p, selectLanes(nonZeroLanes(w), w, loadLanes(frame + p)));
  }
}

uint8_t largestIndex(const uint8_t* picture) {
  uint8_t largest = 0;
  for (int i = 0; i < pictureBytes; ++i) largest = picture[i] > largest ? picture[i] : largest;
  return largest;
}

}  // namespace

uint8_t rotatePaletteStep() {
  // The counter wraps after cycleLimit + 1 and points one entry ahead of itself, except that
  // cycleLimit - 1 points at entry 0. The ring is therefore entries 1 .. cycleLimit - 1, 0,
  // cycleLimit + 1, cycleLimit + 2 (modulo 256): entry cycleLimit is skipped and two entries
  // above the background's own take part. Both comparisons are on full integers, so with
  // cycleLimit 0 no counter value points at entry 0, and with 255 the counter reaches 256.
  if (cycleCounter == int32_t(cycleLimit) + 1) {
    cycleCounter = 0;
  } else {
    ++cycleCounter;
  }
  const uint8_t target = cycleCounter == int32_t(cycleLimit) - 1 ? 0 : uint8_t((cycleCounter + 1) % 256);
  getPaletteEntry(target);
  setPaletteEntry(target, carriedColour[0], carriedColour[1], carriedColour[2]);
  carriedColour[0] = scratchRed;
  carriedColour[1] = scratchGreen;
  carriedColour[2] = scratchBlue;
  return target;
}

void runScrollerFrame(uint32_t scrollOffset) {
  copyPicture(workBuffer1, workBuffer2);
  layOverlay(workBuffer1, workBuffer4 + scrollOffset);
  for (int step = 0; step < rotationStepsPerFrame; ++step) rotatePaletteStep();
  copyPicture(screen, workBuffer1);
}

void scrollerPart() {
  exchangeBlock(workBuffer4, tallBufferBytes);
  fillBytes(workBuffer4, int32_t(tallBufferBytes), 0);

  // The tall picture's own palette is in force only until the background's replaces it.
  loadPicture(archivePalette, workBuffer4, tallPictureBytes, tallSlot);
  loadPicture(archivePalette, workBuffer2, 64000, backgroundSlot);
  cycleLimit = uint8_t(largestIndex(workBuffer2) + 1);
  binarise(workBuffer4, tallBufferBytes);
  setPaletteEntry(white, 63, 63, 63);
  getPaletteEntry(0);
  carriedColour[0] = scratchRed;
  carriedColour[1] = scratchGreen;
  carriedColour[2] = scratchBlue;
  cycleCounter = 0;

  // Frame f shows rows f .. f + 199 of the tall picture; the last window, at byte 383680, ends
  // at byte 447679, inside the blank rows.
  uint32_t scrollOffset = 0;
  for (int frame = 0; frame < frameCount; ++frame) {
    runScrollerFrame(scrollOffset);
    scrollOffset += rowBytes;
    waitMilliseconds(frameWaitMs);
  }
  fadePalette(2);
}
