// Raster primitives over PictureBuffers. A whole-picture write to display memory waits for the
// previous one to be scanned out first; that pacing is the only contact with the machine.
#include "gfx/raster.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "gfx/byte_lanes.h"
#include "gfx/work_buffers.h"
#include "platform/machine.h"

namespace {

constexpr int32_t screenWidth = 320;
constexpr int32_t screenHeight = 200;
constexpr size_t pictureWords = pictureBytes / 4;

// A destination that starts inside the source run sees bytes it wrote itself when the copy goes
// byte by byte in ascending order; any wider copy would read them before they are written.
bool overlapsAhead(const uint8_t* dst, const uint8_t* src, size_t count) {
  const auto d = reinterpret_cast<uintptr_t>(dst);
  const auto s = reinterpret_cast<uintptr_t>(src);
  return d > s && d - s < count;
}

// A run of bytes, source byte 0 kept out when transparent. Eight bytes at a time where the run
// does not overlap itself; storing a destination byte back unchanged is the same as not storing it.
void copyRunTransparent(uint8_t* dst, const uint8_t* src, size_t count) {
  size_t i = 0;
  if (!overlapsAhead(dst, src, count)) {
    for (; i + 8 <= count; i += 8) {
      const uint64_t s = loadLanes(src + i);
      storeLanes(dst + i, selectLanes(nonZeroLanes(s), s, loadLanes(dst + i)));
    }
  }
  for (; i < count; ++i) {
    if (src[i] != 0) dst[i] = src[i];
  }
}

// An opaque run of bytes in ascending order.
void copyRun(uint8_t* dst, const uint8_t* src, size_t count) {
  if (overlapsAhead(dst, src, count)) {
    for (size_t i = 0; i < count; ++i) dst[i] = src[i];
  } else {
    std::memmove(dst, src, count);
  }
}

}  // namespace

void fillBytes(uint8_t* buf, int32_t length, int32_t value) {
  if (length <= 0) return;
  std::memset(buf, value & 0xFF, static_cast<size_t>(length));
}

void clearPicture(uint8_t* buf, uint8_t colour) {
  if (buf == screen) beforeWholeScreenWrite();
  uint32_t word = colour | (static_cast<uint32_t>(colour) << 8);
  word |= word << 16;
  // Word stores through memcpy: no alignment is assumed, and the compiler widens the loop.
  for (size_t i = 0; i < pictureWords; ++i) std::memcpy(buf + 4 * i, &word, 4);
}

void copyPicture(uint8_t* dst, const uint8_t* src) {
  if (dst == screen) beforeWholeScreenWrite();
  // 16000 words in ascending order. The pictures never overlap, so the order cannot show and a
  // block copy moves the same words.
  std::memcpy(dst, src, pictureWords * 4);
}

void blitRect(int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t lastCol, int32_t lastRow,
              int32_t dstPitch, int32_t srcPitch, uint8_t* dst, const uint8_t* src, uint8_t transparent) {
  // Clip the destination span to 320x200 up front. Skipped pixels still advance the source, so
  // the first visible pixel reads the source at the same offset from (srcX, srcY) as it lies
  // from (dstX, dstY). 64-bit sums: dstX + lastCol may pass the 32-bit range.
  const int64_t firstCol = dstX < 0 ? 0 : dstX;
  const int64_t firstRow = dstY < 0 ? 0 : dstY;
  const int64_t endCol = std::min<int64_t>(int64_t{dstX} + lastCol + 1, screenWidth);
  const int64_t endRow = std::min<int64_t>(int64_t{dstY} + lastRow + 1, screenHeight);
  if (firstCol >= endCol || firstRow >= endRow) return;

  size_t count = static_cast<size_t>(endCol - firstCol);
  int64_t rows = endRow - firstRow;
  // Rows that follow each other without a gap in both buffers form one run; going through it
  // in ascending order visits the bytes in the same order as row by row.
  if (count == static_cast<size_t>(dstPitch) && count == static_cast<size_t>(srcPitch)) {
    count *= static_cast<size_t>(rows);
    rows = 1;
  }
  const int64_t srcCol = srcX + (firstCol - dstX);
  for (int64_t r = firstRow; r < firstRow + rows; ++r) {
    const int64_t srcRow = srcY + (r - dstY);
    uint8_t* d = dst + r * dstPitch + firstCol;
    const uint8_t* s = src + srcRow * srcPitch + srcCol;
    if (transparent == 1) {
      copyRunTransparent(d, s, count);
    } else {
      copyRun(d, s, count);
    }
  }
}
