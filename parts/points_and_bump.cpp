// Points gathering into a picture, then the bump-distorted texture sweep.
//
// First the non-zero pixels of picture 10 become points that all start in the top-left corner
// and walk one pixel per frame and axis to their places; each frame is smoothed by a four-
// neighbour average that feeds back into the next one, so the points draw glowing grey trails.
// Then bands of the tall picture 14 are laid, one at a time, into a 256 x 256 texture, and a
// 255 x 255 window of it, bent by the slopes of picture 1, travels a widening spiral across the
// screen. The sweep needs a 65536-byte texture and the 96000-byte tall picture, so two work
// buffers are exchanged for larger blocks while it runs.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "archive/picture_archive.h"
#include "gfx/raster.h"
#include "gfx/screen.h"
#include "music/song_position.h"
#include "parts/bump_sweep_frame.h"
#include "parts/parts.h"
#include "stage/globals.h"
#include "stage/stage.h"

namespace {

constexpr int width = 320;
constexpr int height = 200;

constexpr int pointSlot = 10;
constexpr int bumpSlot = 1;
constexpr int bandSlot = 14;
constexpr uint32_t bandPictureBytes = 96000;  // 320 x 300
constexpr int32_t textureBytes = 65536;       // 256 x 256
constexpr int textureWidth = 256;

constexpr int pointCount = 440;
constexpr int gatherFrames = 300;
constexpr uint8_t pointColour = 63;

struct GatherPoint {
  float x, y;                // where the point is now; only ever whole numbers
  int32_t targetX, targetY;  // its pixel in the picture
};

GatherPoint pointTable[pointCount];
SweepPath sweepPath;

// A rectangle of the tall picture, laid into the texture at the same columns and at rows moved
// by `shift`.
struct Band {
  int32_t firstRow, lastRow, lastColumn, shift;
};
constexpr Band bands[] = {{5, 58, 210, 69}, {74, 216, 255, -40}, {221, 278, 241, -110}};

float stepToward(float current, int32_t target) {
  if (current > float(target)) return current - 1.0f;
  if (current < float(target)) return current + 1.0f;
  return current;
}

// Every non-zero pixel of the picture in workBuffer1, in scan order, gives the next point its
// place. The table has room for pointCount points; pixels beyond that are not used.
void collectPoints() {
  for (GatherPoint& p : pointTable) p = {0.0f, 0.0f, 0, 0};
  int found = 0;
  for (int row = 0; row < height && found < pointCount; ++row) {
    for (int column = 0; column < width && found < pointCount; ++column) {
      if (workBuffer1[row * width + column] != 0) {
        pointTable[found].targetX = column;
        pointTable[found].targetY = row;
        ++found;
      }
    }
  }
}

// Each point takes its step (rows first, then columns) and is drawn at full brightness.
void moveAndDrawPoints() {
  for (GatherPoint& p : pointTable) {
    p.y = stepToward(p.y, p.targetY);
    p.x = stepToward(p.x, p.targetX);
    workBuffer1[int(p.y) * width + int(p.x)] = pointColour;
  }
}

// Each inner pixel of workBuffer2 becomes the mean of its four neighbours in workBuffer1, rounded
// down; the pixel itself does not count. The outer rows and columns are left as they are.
void smoothPoints() {
  for (int row = 1; row < height - 1; ++row) {
    for (int column = 1; column < width - 1; ++column) {
      const int p = row * width + column;
      workBuffer2[p] = uint8_t(
          (workBuffer1[p - width] + workBuffer1[p + 1] + workBuffer1[p + width] + workBuffer1[p - 1]) / 4);
    }
  }
}

void gatherPoints() {
  clearPicture(workBuffer1, 0);
  clearPicture(workBuffer2, 0);
  loadPicture(archivePalette, workBuffer1, 64000, pointSlot);
  collectPoints();
  clearPicture(workBuffer1, 0);

  // Entries 0..63 become a grey ramp; nothing brighter than 63 is ever drawn.
  for (int k = 63; k >= 0; --k) setPaletteEntry(uint8_t(k), uint8_t(k), uint8_t(k), uint8_t(k));

  for (int frame = 0; frame < gatherFrames; ++frame) {
    moveAndDrawPoints();
    smoothPoints();
    copyPicture(workBuffer1, workBuffer2);
    copyPicture(screen, workBuffer2);
    waitMilliseconds(5);
  }
  if (songOrder < 13) waitMilliseconds(500);
}

void layBand(const Band& band) {
  const uint8_t* picture = workBuffer4;
  uint8_t* texture = workBuffer2;
  for (int32_t row = band.firstRow; row <= band.lastRow; ++row) {
    for (int32_t column = 0; column <= band.lastColumn; ++column) {
      texture[(row + band.shift) * textureWidth + column] = picture[row * width + column];
    }
  }
}

void sweepBands() {
  clearPicture(workBuffer1, 0);
  clearPicture(workBuffer2, 0);
  exchangeBlock(workBuffer2, textureBytes);
  exchangeBlock(workBuffer4, bandPictureBytes);
  clearPicture(workBuffer1, 0);
  clearPicture(workBuffer3, 0);
  fillBytes(workBuffer2, textureBytes, 0);
  fillBytes(workBuffer4, int32_t(bandPictureBytes), 0);
  // The tall picture is loaded last: its palette is the one the sweep is seen in.
  loadPicture(archivePalette, workBuffer1, 64000, bumpSlot);
  loadPicture(archivePalette, workBuffer4, bandPictureBytes, bandSlot);
  buildSweepPath(sweepPath);
  waitForOrder(13);

  for (const Band& band : bands) {
    fillBytes(workBuffer2, textureBytes, 0);
    layBand(band);
    for (int k = 0; k < sweepPath.length; ++k) runSweepFrame(sweepPath.origins[k].x, sweepPath.origins[k].y);
  }

  exchangeBlock(workBuffer2, pictureBytes);
  exchangeBlock(workBuffer4, pictureBytes);
}

}  // namespace

void buildSweepPath(SweepPath& path) {
  // The radius grows by one per entry once the angle has passed 45 degrees; r + 1.9 truncated is
  // how that step was written.
  int32_t r = 70;
  for (int n = 0; n < sweepPathEntries; ++n) {
    const int32_t degrees = 3 * n;
    const double theta = double(degrees) * 3.1415926 / 180.0;
    path.origins[n].x = 240 + int32_t(std::cos(theta) * r);
    path.origins[n].y = int32_t(std::sin(theta) * -r * 0.115);
    if (degrees >= 45) r = int32_t(r + 1.9);
  }
  path.length = uint8_t(sweepPathEntries);
}

void runSweepFrame(int32_t ox, int32_t oy) {
  const uint8_t* bump = workBuffer1;
  const uint8_t* texture = workBuffer2;
  uint8_t* frame = workBuffer3;
  // Only window pixels inside columns 1..318 and rows 1..198 are drawn, so every neighbour read
  // of the bump map stays inside the picture.
  const int32_t firstI = std::max(1, 1 - ox), lastI = std::min(255, width - 2 - ox);
  const int32_t firstJ = std::max(1, 1 - oy), lastJ = std::min(255, height - 2 - oy);
  for (int32_t j = firstJ; j <= lastJ; ++j) {
    const int32_t rowStart = (oy + j) * width + ox;
    for (int32_t i = firstI; i <= lastI; ++i) {
      const int32_t p = rowStart + i;
      // Left minus right and above minus below, halved with an arithmetic shift (rounding toward
      // minus infinity); 256 is added so a flat map looks one texture row further down.
      const int32_t gx = ((bump[p - 1] - bump[p + 1]) >> 1) + 256;
      const int32_t gy = ((bump[p - width] - bump[p + width]) >> 1) + 256;
      // The column is not wrapped by itself: it carries into the row, and only the whole index
      // wraps at 16 bits.
      frame[p] = texture[((j + gy) * textureWidth + i + gx) & 0xFFFF];
    }
  }
  copyPicture(screen, frame);
  clearPicture(frame, 0);
}

void pointsAndBumpPart() {
  gatherPoints();
  sweepBands();
}
