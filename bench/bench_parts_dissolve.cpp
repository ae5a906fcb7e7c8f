// Cost of one step of the mask-ordered dissolve and of one frame of the scroller, measured on
// the code the parts run (the mask and frame passes, the fifty palette rotation steps and the
// whole-picture copies, the copy to the screen included) against the 14.3 ms of a 70 Hz refresh.
// They run on a virtual PC in virtual time, so the wait for the scan-out before a copy to the
// screen costs no real time; the scroller's 20 ms wait between frames is left out.
#include <benchmark/benchmark.h>

#include "bench_stage.h"

#include <cstdint>

#include "gfx/screen.h"
#include "parts/mask_dissolve_step.h"
#include "parts/scroller_frame.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "stage/globals.h"
#include "stage/stage.h"

namespace {

constexpr uint32_t tallBufferBytes = 448000;
constexpr uint32_t lastWindowOffset = 383680;

// Steps 1..255 in turn over a mask that holds every value; the passes do not branch on the
// data, so a mask already dissolved costs the same.
void BM_dissolveStep(benchmark::State& state) {
  BenchStage stage;
  for (int i = 0; i < pictureBytes; ++i) {
    workBuffer1[i] = uint8_t(1 + i % 254);
    workBuffer2[i] = uint8_t(i * 7 + i / 320);
  }
  int32_t step = 1;
  for (auto _ : state) {
    runDissolveStep(step);
    step = step == 255 ? 1 : step + 1;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_dissolveStep)->Unit(benchmark::kMicrosecond);

// Frames over the whole scroll, the window moving one row per frame, with the rotation of a
// background whose largest index is 200.
void BM_scrollerFrame(benchmark::State& state) {
  BenchStage stage;
  releaseBlock(workBuffer4);
  workBuffer4 = static_cast<uint8_t*>(allocateBlock(tallBufferBytes));
  for (uint32_t i = 0; i < tallBufferBytes; ++i) workBuffer4[i] = i < 384000 && (i / 3) % 11 == 0 ? 255 : 0;
  for (int i = 0; i < pictureBytes; ++i) workBuffer2[i] = uint8_t(i % 201);
  cycleLimit = 201;
  cycleCounter = 0;
  carriedColour[0] = carriedColour[1] = carriedColour[2] = 0;
  uint32_t scrollOffset = 0;
  for (auto _ : state) {
    runScrollerFrame(scrollOffset);
    scrollOffset = scrollOffset == lastWindowOffset ? 0 : scrollOffset + 320;
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_scrollerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
