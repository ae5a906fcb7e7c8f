// Speed of the raster primitives next to the C library's memcpy/memset of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "gfx/raster.h"

namespace {

constexpr int pictureSize = 64000;

std::vector<uint8_t> patternPicture() {
  std::vector<uint8_t> p(pictureSize);
  // About one byte in eight is 0, as in a picture with transparent holes.
  for (int i = 0; i < pictureSize; ++i) p[i] = static_cast<uint8_t>(i % 8 == 3 ? 0 : 1 + i % 251);
  return p;
}

void BM_copyPicture(benchmark::State& state) {
  auto src = patternPicture();
  std::vector<uint8_t> dst(pictureSize);
  for (auto _ : state) {
    copyPicture(dst.data(), src.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * pictureSize);
}
BENCHMARK(BM_copyPicture);

void BM_memcpyPicture(benchmark::State& state) {
  auto src = patternPicture();
  std::vector<uint8_t> dst(pictureSize);
  for (auto _ : state) {
    benchmark::DoNotOptimize(dst.data());
    std::memcpy(dst.data(), src.data(), pictureSize);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * pictureSize);
}
BENCHMARK(BM_memcpyPicture);

void BM_clearPicture(benchmark::State& state) {
  std::vector<uint8_t> dst(pictureSize);
  uint8_t colour = 0;
  for (auto _ : state) {
    clearPicture(dst.data(), colour++);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * pictureSize);
}
BENCHMARK(BM_clearPicture);

void BM_memsetPicture(benchmark::State& state) {
  std::vector<uint8_t> dst(pictureSize);
  uint8_t colour = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(dst.data());
    std::memset(dst.data(), colour++, pictureSize);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * pictureSize);
}
BENCHMARK(BM_memsetPicture);

// A whole 320x200 rectangle; argument 0 copies every byte, 1 leaves the source's 0 bytes out.
void BM_blitRectFull(benchmark::State& state) {
  const auto transparent = static_cast<uint8_t>(state.range(0));
  auto src = patternPicture();
  std::vector<uint8_t> dst(pictureSize);
  for (auto _ : state) {
    blitRect(0, 0, 0, 0, 319, 199, 320, 320, dst.data(), src.data(), transparent);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * pictureSize);
}
BENCHMARK(BM_blitRectFull)->Arg(0)->Arg(1);

// A piece pasted half over the left edge, as the shaking cut-outs do.
void BM_blitRectClipped(benchmark::State& state) {
  auto src = patternPicture();
  std::vector<uint8_t> dst(pictureSize);
  for (auto _ : state) {
    blitRect(-40, 30, 0, 0, 119, 99, 320, 320, dst.data(), src.data(), 1);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 80 * 100);
}
BENCHMARK(BM_blitRectClipped);

}  // namespace
