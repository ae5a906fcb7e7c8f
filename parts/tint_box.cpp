// The turning box that tints the picture behind it: wherever its silhouette covers the
// background, each palette index is raised by 16, and entries 16..31 hold a magenta-tinted,
// lightened copy of entries 0..15, so the box looks like tinted glass. A piece of a second
// picture lies over the top-left corner for part of order 11; the part fades out at row 55.

#include "archive/picture_archive.h"
#include "gfx/byte_lanes.h"
#include "gfx/objects3d.h"
#include "gfx/raster.h"
#include "gfx/screen.h"
#include "music/song_position.h"
#include "parts/parts.h"
#include "parts/tint_box_frame.h"
#include "platform/machine.h"
#include "stage/globals.h"

namespace {

constexpr int overlaySlot = 11;
constexpr int backgroundSlot = 8;
constexpr uint8_t silhouetteColour = 1;
constexpr uint8_t tintStep = 16;
constexpr uint16_t endOrder = 11, endRow = 55;

bool songRowWithin(uint16_t first, uint16_t last) {
  const uint16_t row = songRow;
  return row >= first && row <= last;
}

// The index under the silhouette moves up by 16, wrapping at 256; eight pixels at a time
// (gfx/byte_lanes.h).
void tintUnderMask(uint8_t* frame, const uint8_t* mask) {
  static_assert(pictureBytes % 8 == 0);
  for (int p = 0; p < pictureBytes; p += 8) {
    const uint64_t step = nonZeroLanes(loadLanes(mask + p)) & everyLane(tintStep);
    storeLanes(frame + p, addLanes(loadLanes(frame + p), step));
  }
}

// Entry i + 16 is entry i at half strength with red and blue lifted halfway to full: the
// components are trunc(c * 0.5 + 31.5) for red and blue and trunc(c * 0.5) for green.
void buildTintPalette() {
  for (int i = 0; i < 16; ++i) {
    getPaletteEntry(uint8_t(i));
    setPaletteEntry(uint8_t(i + tintStep), uint8_t(31 + (scratchRed + 1) / 2), uint8_t(scratchGreen / 2),
                    uint8_t(31 + (scratchBlue + 1) / 2));
  }
  setPaletteEntry(255, 63, 63, 63);
}

}  // namespace

bool runBoxFrame() {
  rotateObject(boxVertices, boxVertexCount, 0.9f, 1.2f, 0.7f);
  drawSolid(0, boxVertexCount, boxFaces, silhouetteColour, workBuffer4);
  tintUnderMask(workBuffer3, workBuffer4);
  // Columns 5..267, rows 124..196 of the overlay picture to the top-left corner, colour 0
  // transparent; laid after the tint, so the box never tints it.
  if (songOrder == 11 && songRowWithin(6, 24)) {
    blitRect(0, 0, 5, 124, 262, 72, 320, 320, workBuffer3, workBuffer2, 1);
  }
  copyPicture(screen, workBuffer3);
  copyPicture(workBuffer3, workBuffer1);
  clearPicture(workBuffer4, 0);
  // The box ends at row 55 of order 11, or at once when the song has gone past that point.
  const uint16_t order = songOrder;
  if (order > endOrder) return false;
  return !(order == endOrder && songRow >= endRow);
}

void tintBoxPart() {
  // The background is loaded last, so its palette is in force, for the overlay piece as well.
  loadPicture(archivePalette, workBuffer2, 64000, overlaySlot);
  loadPicture(archivePalette, workBuffer1, 64000, backgroundSlot);
  copyPicture(workBuffer3, workBuffer1);
  clearPicture(workBuffer4, 0);
  buildTintPalette();

  while (runBoxFrame()) {
  }

  // The last frame stays on screen while the palette fades.
  fadePalette(2);
  clearPicture(screen, 0);
  writePalette(savedPalette);
  // No later part draws a solid object.
  releaseBlock(faceCorners);
  faceCorners = nullptr;
  releaseBlock(faceOrder);
  faceOrder = nullptr;
  releaseBlock(faceDepths);
  faceDepths = nullptr;
}
