// Cost of reduced flashing per refresh (it runs on the show's thread, once every 14.3 ms): a
// picture that passes as it is (one measure), and a full-screen strobe the limiter holds back
// (the search for the largest step it allows: several measures and blends).
#include <benchmark/benchmark.h>

#include "flashing/flash_limiter.h"

namespace {

RgbPicture patterned(uint8_t brightness) {
  RgbPicture p{};
  for (size_t i = 0; i < size_t(picturePixels); ++i) {
    p[i * 3] = uint8_t((i * 7) % 256 * brightness / 255);
    p[i * 3 + 1] = uint8_t((i / 320) * brightness / 255);
    p[i * 3 + 2] = uint8_t((i % 320) * brightness / 320);
  }
  return p;
}

void BM_limiterPasses(benchmark::State& state) {
  const RgbPicture a = patterned(200), b = patterned(190);
  FlashLimiter limiter;
  uint64_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(limiter.next(++n % 2 ? a : b));
}
BENCHMARK(BM_limiterPasses)->Unit(benchmark::kMicrosecond);

void BM_limiterHoldsAStrobe(benchmark::State& state) {
  const RgbPicture bright = patterned(255), dark{};
  FlashLimiter limiter;
  uint64_t n = 0;
  for (auto _ : state) benchmark::DoNotOptimize(limiter.next(++n % 4 < 2 ? bright : dark));
  state.counters["held back"] = benchmark::Counter(double(limiter.heldBack()) / double(n));
}
BENCHMARK(BM_limiterHoldsAStrobe)->Unit(benchmark::kMicrosecond);

}  // namespace
