// The stage's buffers, key checks and waits (see stage.h); the way out is in shutdown.cpp.
#include "stage/stage.h"

#include <cstdio>

#include "gfx/objects3d.h"
#include "gfx/raster.h"
#include "gfx/screen.h"
#include "platform/machine.h"
#include "stage/globals.h"

namespace {

uint8_t* obtain(uint32_t bytes) {
  auto* block = static_cast<uint8_t*>(allocateBlock(bytes));
  if (!block) outOfMemory();
  return block;
}

}  // namespace

void tickCallback() { ++frameCounter; }

void outOfMemory() {
  std::printf("GAH! Mem probbs!\n");
  shutdownShow(1);
}

void exchangeBlock(uint8_t*& buffer, uint32_t bytes) {
  releaseBlock(buffer);
  buffer = static_cast<uint8_t*>(allocateBlock(bytes));
  if (!buffer) outOfMemory();
}

int keyPressed() { return keyWaiting() ? 1 : 0; }

void waitMilliseconds(uint32_t ms) { idleMilliseconds(ms); }

void allocateBuffers() {
  uint8_t** buffers[] = {&workBuffer1, &workBuffer2, &workBuffer3, &workBuffer4, &workBuffer5};
  for (uint8_t** b : buffers) *b = obtain(pictureBytes);
  // Sized for the box, the one solid object: its face count heads its face list.
  const uint32_t faces = uint32_t(boxFaces[0]);
  faceCorners = obtain(3 * faces);
  faceOrder = obtain(faces);
  faceDepths = obtain(faces);
  archivePalette = obtain(768);
  for (uint8_t** b : buffers) clearPicture(*b, 0);
}
