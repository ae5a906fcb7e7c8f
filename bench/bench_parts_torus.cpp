// Cost of one frame of the dot torus and of the tinting box, measured on the code the parts run
// (everything a frame does: turning, drawing, blur or tint, stamps or overlay, palette writes
// and the whole-picture copies) against the 14.3 ms of a 70 Hz refresh. They run on a virtual PC
// in virtual time, so the wait for the scan-out before a copy to the screen costs nothing.
#include <benchmark/benchmark.h>

#include "bench_stage.h"

#include <cstdint>

#include "gfx/objects3d.h"
#include "gfx/screen.h"
#include "music/song_position.h"
#include "parts/dot_torus_frame.h"
#include "parts/tint_box_frame.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "stage/globals.h"
#include "stage/stage.h"

namespace {

// Order 6 row 10 stamps four mask pieces and rewrites the ramp (the heaviest frame); order 7
// does neither.
void BM_torusFrame(benchmark::State& state) {
  BenchStage stage(uint16_t(state.range(0)), 10);
  // Masks with a bar pattern of 0 and 255, as the opening leaves them.
  for (int i = 0; i < pictureBytes; ++i) {
    workBuffer3[i] = (i / 7) % 3 == 0 ? 255 : 0;
    workBuffer4[i] = (i / 5) % 4 == 0 ? 255 : 0;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(runTorusFrame());
  }
}
BENCHMARK(BM_torusFrame)->Arg(6)->Arg(7)->Unit(benchmark::kMicrosecond);

// Order 11 row 10 lays the overlay piece; order 10 does not.
void BM_boxFrame(benchmark::State& state) {
  BenchStage stage(uint16_t(state.range(0)), 10);
  for (int i = 0; i < pictureBytes; ++i) {
    workBuffer1[i] = uint8_t(i % 16);
    workBuffer2[i] = i % 5 == 0 ? 0 : uint8_t(i % 16);
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(runBoxFrame());
  }
}
BENCHMARK(BM_boxFrame)->Arg(10)->Arg(11)->Unit(benchmark::kMicrosecond);

}  // namespace
