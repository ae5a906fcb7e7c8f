// The ground a benchmark runs one part's per-frame work on: a virtual PC in mode 13h with the
// driver's buffers, and the song held at one position. Virtual time: the wait for the scan-out
// before a copy to the screen costs nothing, so only the work itself is measured.
#pragma once

#include <cstdint>

#include "gfx/screen.h"
#include "music/song_position.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "stage/globals.h"
#include "stage/stage.h"

class BenchStage {
 public:
  explicit BenchStage(uint16_t order = 0, uint16_t row = 0) {
    screen = displayMemory();
    setVideoMode(0x13);
    allocateBuffers();
    setSongPositionScript([order, row](int64_t) { return SongPosition{order, row}; });
  }
  ~BenchStage() {
    setSongPositionScript(nullptr);
    for (uint8_t** b : {&workBuffer1, &workBuffer2, &workBuffer3, &workBuffer4, &workBuffer5, &archivePalette,
                        &faceCorners, &faceOrder, &faceDepths}) {
      releaseBlock(*b);
      *b = nullptr;
    }
  }
  BenchStage(const BenchStage&) = delete;
  BenchStage& operator=(const BenchStage&) = delete;

 private:
  VirtualPc pc_;
};
