// The turning dot torus with glowing trails: every frame its 480 dots are drawn into a picture
// that is blurred over four neighbours and fed back, so each dot leaves a fading trail. The song
// picks the hue of the trail ramp (palette entries 0..62) and stamps pieces of the two masks the
// opening left over it; order 9 strobes, then goes dark with four flashes until order 10.

#include "gfx/byte_lanes.h"
#include "gfx/objects3d.h"
#include "gfx/raster.h"
#include "gfx/screen.h"
#include "music/song_position.h"
#include "parts/dot_torus_frame.h"
#include "parts/parts.h"
#include "stage/globals.h"
#include "stage/stage.h"

namespace {

constexpr uint8_t dotColour = 62;
constexpr uint8_t closingFlashColour = 31;

// A piece of one of the masks (only its 255 pixels) laid on the shown frame.
struct Stamp {
  uint8_t* const* mask;
  int32_t dstX, dstY, srcX, srcY, lastCol, lastRow;
};

// The colour of ramp entry k is k times these (0 or 1) in red, green and blue.
struct RampHue {
  uint8_t red, green, blue;
};

// The stamps and the ramp hue of one row range of one order.
struct SongLine {
  uint16_t order, firstRow, lastRow;
  const Stamp* stamps;
  int stampCount;
  RampHue hue;
};

constexpr Stamp order5Early[] = {
    {&workBuffer3, 10, 10, 0, 0, 165, 41},
    {&workBuffer4, 50, 55, 0, 0, 114, 25},
};
constexpr Stamp order5Late[] = {
    {&workBuffer3, 20, 30, 0, 44, 202, 39},
    {&workBuffer4, 60, 75, 0, 57, 214, 34},
};
constexpr Stamp order6Early[] = {
    {&workBuffer3, 0, 40, 0, 87, 132, 50},
    {&workBuffer4, 40, 100, 0, 0, 114, 25},
    {&workBuffer4, 80, 130, 0, 133, 120, 26},
    {&workBuffer4, 100, 160, 0, 57, 214, 34},
};
constexpr Stamp order6Late[] = {
    {&workBuffer3, 0, 80, 0, 143, 319, 46},
    {&workBuffer4, 80, 130, 0, 133, 120, 26},
};

// Two lines per order: the second is tested only when the first does not hold. Rows 0 and 63
// fall outside both and leave the frame and the ramp alone.
constexpr SongLine songLines[2][2] = {
    {{5, 1, 31, order5Early, 2, {1, 0, 0}}, {5, 32, 62, order5Late, 2, {0, 1, 0}}},
    {{6, 1, 31, order6Early, 4, {1, 1, 0}}, {6, 32, 62, order6Late, 2, {1, 1, 1}}},
};

// One fresh reading of the song position per test.
bool lineHolds(const SongLine& line) {
  if (songOrder != line.order) return false;
  const uint16_t row = songRow;
  return row >= line.firstRow && row <= line.lastRow;
}

void applyLine(const SongLine& line) {
  for (int i = 0; i < line.stampCount; ++i) {
    const Stamp& s = line.stamps[i];
    blitRect(s.dstX, s.dstY, s.srcX, s.srcY, s.lastCol, s.lastRow, 320, 320, workBuffer5, *s.mask, 1);
  }
  for (int k = 62; k >= 0; --k) {
    setPaletteEntry(uint8_t(k), uint8_t(k * line.hue.red), uint8_t(k * line.hue.green), uint8_t(k * line.hue.blue));
  }
}

// The two halves may see different orders when the song moves between the tests.
void stampAndRamp() {
  for (const auto& order : songLines) {
    if (lineHolds(order[0])) {
      applyLine(order[0]);
    } else if (lineHolds(order[1])) {
      applyLine(order[1]);
    }
  }
}

bool isStrobeRow(uint16_t row) { return row % 2 == 0 && row <= 24; }

bool isClosingFlashRow(uint16_t row) { return row == 48 || row == 52 || row == 56 || row == 60; }

// Columns 1..318 of one row of the blur: the sum of the neighbours above, right, below and left,
// divided by 4, eight columns at a time. The last eight (311..318) overlap the block before them,
// which they write again with the same values.
void blurRow(uint8_t* out, const uint8_t* above, const uint8_t* row, const uint8_t* below) {
  const auto block = [&](int c) {
    storeLanes(out + c, quarterOfSumLanes(loadLanes(above + c), loadLanes(row + c + 1), loadLanes(below + c),
                                          loadLanes(row + c - 1)));
  };
  for (int c = 1; c < 311; c += 8) block(c);
  block(311);
}

}  // namespace

void blurGlow(uint8_t* dst, const uint8_t* src) {
  for (int r = 1; r <= 198; ++r) blurRow(dst + r * 320, src + (r - 1) * 320, src + r * 320, src + (r + 1) * 320);
}

bool runTorusFrame() {
  rotateObject(torusPoints, torusVertexCount, 0.9f, 1.2f, 0.7f);
  drawDots(0, torusVertexCount, dotColour, workBuffer1);
  blurGlow(workBuffer2, workBuffer1);
  copyPicture(workBuffer1, workBuffer2);
  copyPicture(workBuffer5, workBuffer2);
  stampAndRamp();
  if (songOrder == 9 && isStrobeRow(songRow)) {
    clearPicture(screen, 0);
    waitMilliseconds(40);
  }
  if (songOrder == 9 && songRow >= 25) return false;
  copyPicture(screen, workBuffer5);
  return true;
}

void dotTorusPart() {
  while (songOrder <= 9) {
    if (!runTorusFrame()) break;
  }

  // Dark under the adapter's default palette, with a full-screen flash picture and a black one.
  clearPicture(screen, 0);
  writePalette(savedPalette);
  clearPicture(workBuffer3, closingFlashColour);
  clearPicture(workBuffer4, 0);
  // A flash row flashes back to back for as long as it lasts; black only between two flashes.
  while (songOrder == 9) {
    if (isClosingFlashRow(songRow)) {
      copyPicture(screen, workBuffer3);
      waitMilliseconds(45);
      copyPicture(screen, workBuffer4);
    }
  }
}
