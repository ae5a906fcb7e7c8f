// A light travelling over a bump-mapped picture while the palette fades.
//
// Picture 13's palette indices serve as heights. A round spotlight, precomputed as a 256 x 256
// light map, moves on an ellipse; each pixel of the 255 x 255 window around it looks up the map
// shifted by the slope of the heights there, so edges in the picture catch the light. The rest
// of the frame stays colour 0. The light map needs 65536 bytes, so workBuffer3 is exchanged for a
// block of that size while the part runs.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "archive/picture_archive.h"
#include "gfx/raster.h"
#include "gfx/screen.h"
#include "music/song_position.h"
#include "parts/bump_light_frame.h"
#include "parts/parts.h"
#include "stage/globals.h"
#include "stage/stage.h"

namespace {

constexpr int width = 320;
constexpr int height = 200;
constexpr int mapWidth = 256;

constexpr int heightSlot = 13;
constexpr int32_t lastFrames = 298;
constexpr uint16_t endOrder = 19;
// The frames (counted from 0) from which green, and then red and blue, fade one step a frame.
constexpr int32_t greenFadeFrame = 119;
constexpr int32_t redBlueFadeFrame = 238;

int32_t lightPathX[lightPathSteps];
int32_t lightPathY[lightPathSteps];
int32_t pathIndex;
int32_t bumpFrame;

uint8_t stepDown(uint8_t component) { return component > 0 ? uint8_t(component - 1) : component; }

void fadeGreen() {
  for (int i = 0; i < 256; ++i) {
    getPaletteEntry(uint8_t(i));
    scratchGreen = stepDown(scratchGreen);
    setPaletteEntry(uint8_t(i), scratchRed, scratchGreen, scratchBlue);
  }
}

void fadeRedAndBlue() {
  for (int i = 0; i < 256; ++i) {
    getPaletteEntry(uint8_t(i));
    scratchBlue = stepDown(scratchBlue);
    scratchRed = stepDown(scratchRed);
    setPaletteEntry(uint8_t(i), scratchRed, scratchGreen, scratchBlue);
  }
}

}  // namespace

void buildLightMap(uint8_t* map) {
  for (int y = 0; y < mapWidth; ++y) {
    for (int x = 0; x < mapWidth; ++x) {
      const double d = std::sqrt(double((x - 128) * (x - 128) + (y - 128) * (y - 128)));
      // A quarter sine wave spread over 256 / 1.8 pixels: full light in the middle, none at a
      // distance of about 142, and past it the wave climbs back a little towards the corners.
      const double v = 255.0 - 256.0 * std::sin(d * 1.8 * 0.00390625 * 3.1415926 * 0.5);
      map[y * mapWidth + x] = uint8_t(std::max(int32_t(v), 0));
    }
  }
}

void buildLightPath(int32_t* pathX, int32_t* pathY) {
  for (int i = 0; i < lightPathSteps; ++i) {
    const double a = double(3 * i) * 3.1415926 / 180.0;
    pathX[i] = int32_t(std::cos(a) * 95) + 20;
    pathY[i] = int32_t(std::sin(a) * 95 * 0.75) - 20;
  }
}

void runLightFrame(int32_t ox, int32_t oy, int32_t frameNumber) {
  const uint8_t* heights = workBuffer2;
  const uint8_t* lightMap = workBuffer3;
  uint8_t* frame = workBuffer1;
  clearPicture(frame, 0);
  // Only window pixels inside columns 1..318 and rows 1..198 are lit, so every neighbour read of
  // the heights stays inside the picture.
  const int32_t firstX = std::max(1, 1 - ox), lastX = std::min(255, width - 2 - ox);
  const int32_t firstY = std::max(1, 1 - oy), lastY = std::min(255, height - 2 - oy);
  for (int32_t y = firstY; y <= lastY; ++y) {
    const int32_t rowStart = (oy + y) * width + ox;
    for (int32_t x = firstX; x <= lastX; ++x) {
      const int32_t p = rowStart + x;
      // Right minus left and below minus above, halved with an arithmetic shift (rounding toward
      // minus infinity); 256 is added so flat ground looks one map row further down.
      const int32_t u = x + ((heights[p + 1] - heights[p - 1]) >> 1) + 256;
      const int32_t v = y + ((heights[p + width] - heights[p - width]) >> 1) + 256;
      // The column is not wrapped by itself: it carries into the row, and only the whole index
      // wraps at 16 bits.
      frame[p] = lightMap[(v * mapWidth + u) & 0xFFFF];
    }
  }
  copyPicture(screen, frame);
  if (frameNumber >= greenFadeFrame) fadeGreen();
  if (frameNumber >= redBlueFadeFrame) fadeRedAndBlue();
}

void bumpLightPart() {
  clearPicture(screen, 0);
  exchangeBlock(workBuffer3, uint32_t(lightMapBytes));
  clearPicture(workBuffer1, 0);
  clearPicture(workBuffer2, 0);
  fillBytes(workBuffer3, lightMapBytes, 0);
  loadPicture(archivePalette, workBuffer2, 64000, heightSlot);
  buildLightMap(workBuffer3);
  buildLightPath(lightPathX, lightPathY);

  pathIndex = 0;
  bumpFrame = 0;
  for (;;) {
    runLightFrame(lightPathX[pathIndex], lightPathY[pathIndex], bumpFrame);
    pathIndex = pathIndex < lightPathSteps - 1 ? pathIndex + 1 : 0;
    // Order 19 ends the light; a song that jumps past it ends it too.
    if (songOrder >= endOrder) break;
    if (++bumpFrame == lastFrames) break;
  }

  exchangeBlock(workBuffer3, pictureBytes);
  clearPicture(workBuffer1, 0);
  clearPicture(workBuffer2, 0);
  clearPicture(workBuffer3, 0);
  clearPicture(workBuffer4, 0);
  clearPicture(screen, 0);
}
