// Cost of one frame of the bump sweep and of the bump-mapped moving light, measured on the code
// the parts run (the 255 x 255 window of lookups, the copy to the screen, the clear, and for the
// light the palette passes) against the 14.3 ms of a 70 Hz refresh. They run on a virtual PC in
// virtual time, so the wait for the scan-out before a copy to the screen costs nothing.
#include <benchmark/benchmark.h>

#include "bench_stage.h"

#include <cmath>
#include <cstdint>

#include "gfx/screen.h"
#include "parts/bump_light_frame.h"
#include "parts/bump_sweep_frame.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "stage/globals.h"
#include "stage/stage.h"

namespace {

// One of the driver's buffers exchanged for a 65536-byte block as the part does, and a smooth
// relief in `reliefBuffer`.
void prepareBump(uint8_t*& largeBuffer, uint8_t* reliefBuffer) {
  releaseBlock(largeBuffer);
  largeBuffer = static_cast<uint8_t*>(allocateBlock(65536));
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 320; ++x) {
      reliefBuffer[y * 320 + x] = uint8_t(128 + 100 * std::sin(x * 0.05) * std::cos(y * 0.07));
    }
  }
}

// Window origins of the sweep's path: ox 6 fills the screen's height over 255 columns, ox 240
// a quarter of the width, ox 414 lies off the screen (an empty frame: copy and clear only).
void BM_sweepFrame(benchmark::State& state) {
  BenchStage stage;
  prepareBump(workBuffer2, workBuffer1);
  for (int i = 0; i < 65536; ++i) workBuffer2[i] = uint8_t(i * 7 + (i >> 8) * 13);
  const auto ox = int32_t(state.range(0)), oy = int32_t(state.range(1));
  for (auto _ : state) {
    runSweepFrame(ox, oy);
  }
}
BENCHMARK(BM_sweepFrame)->Args({6, 0})->Args({240, -9})->Args({414, 0})->Unit(benchmark::kMicrosecond);

// Steps 0, 30 and 60 of the light's path; frame 0 has no palette pass, frame 250 has both.
void BM_lightFrame(benchmark::State& state) {
  BenchStage stage;
  prepareBump(workBuffer3, workBuffer2);
  buildLightMap(workBuffer3);
  int32_t pathX[lightPathSteps], pathY[lightPathSteps];
  buildLightPath(pathX, pathY);
  const auto step = size_t(state.range(0));
  const auto frame = int32_t(state.range(1));
  for (auto _ : state) {
    runLightFrame(pathX[step], pathY[step], frame);
  }
}
BENCHMARK(BM_lightFrame)->Args({0, 0})->Args({0, 250})->Args({30, 250})->Args({60, 250})->Unit(benchmark::kMicrosecond);

}  // namespace
