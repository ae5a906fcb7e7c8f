// Cost of one frame of the shaking cut-outs, measured on the code the part runs (the song
// position tests, the cut-outs, the whole-picture copy to the screen and the clear of the frame
// buffer) against the 14.3 ms of a 70 Hz refresh; the part itself then pauses 80 ms. It runs on
// a virtual PC in virtual time, so the wait for the scan-out before the copy costs nothing.
#include <benchmark/benchmark.h>

#include "bench_stage.h"

#include <cstdint>

#include "gfx/screen.h"
#include "music/song_position.h"
#include "parts/shaking_cutouts_frame.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "stage/globals.h"
#include "stage/stage.h"

namespace {

// Row 40 of order 15 (the shaking piece and, every other frame, the flashing one), of order 16
// (two pieces) and of order 17 (a piece and the shaking pair); row 60 of order 15 lays nothing.
void BM_cutoutsFrame(benchmark::State& state) {
  BenchStage stage(uint16_t(state.range(0)), uint16_t(state.range(1)));
  for (int i = 0; i < pictureBytes; ++i) workBuffer1[i] = uint8_t(1 + i % 251);
  resetCutouts();
  for (auto _ : state) {
    benchmark::DoNotOptimize(runCutoutsFrame());
  }
}
BENCHMARK(BM_cutoutsFrame)
    ->Args({15, 40})
    ->Args({16, 40})
    ->Args({17, 40})
    ->Args({15, 60})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
