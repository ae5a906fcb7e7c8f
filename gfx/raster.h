// Whole-picture and rectangle operations over 320x200 byte buffers (PictureBuffers): the ways
// every part fills, clears, copies and combines its pictures.
#pragma once

#include <cstdint>

// buf[0..length-1] = low 8 bits of value; a length of 0 or less writes nothing.
void fillBytes(uint8_t* buf, int32_t length, int32_t value);

// All 64000 bytes of the picture set to colour.
void clearPicture(uint8_t* buf, uint8_t colour);

// All 64000 bytes of src copied to dst. The two never overlap.
void copyPicture(uint8_t* dst, const uint8_t* src);

// Copies (lastCol + 1) x (lastRow + 1) pixels from (srcX, srcY) of src to (dstX, dstY) of dst.
// Destination pixels outside 320x200 are dropped (the source keeps step with them); with
// transparent == 1 source bytes 0 are not copied.
void blitRect(int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t lastCol, int32_t lastRow,
              int32_t dstPitch, int32_t srcPitch, uint8_t* dst, const uint8_t* src, uint8_t transparent);
