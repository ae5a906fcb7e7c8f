// Cost of the window's sharp scale on the processor for one picture: a whole new picture (every
// row drawn), and a picture unchanged but for one source row, at the default window and at a
// 1280x800 screen's fullscreen rectangle.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "hosts/sdl/sharp_scaler.h"

namespace {

struct Frame {
  std::vector<uint8_t> pixels = std::vector<uint8_t>(64000);
  std::vector<uint32_t> colours = std::vector<uint32_t>(256);
  Frame() {
    for (int i = 0; i < 256; ++i) colours[size_t(i)] = 0xFF000000u | uint32_t(i * 0x010305);
    for (int i = 0; i < 64000; ++i) pixels[size_t(i)] = uint8_t((i / 7) ^ (i / 320));
  }
};

void BM_sharpScaleWhole(benchmark::State& state) {
  const int width = int(state.range(0)), height = int(state.range(1));
  Frame frame;
  SharpScaler scaler;
  scaler.resize(width, height);
  std::vector<uint8_t> out(size_t(width) * size_t(height) * 4);
  for (auto _ : state) {
    scaler.invalidate();
    benchmark::DoNotOptimize(scaler.draw(frame.pixels.data(), frame.colours.data(), out.data(), width * 4));
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(out.size()));
}
BENCHMARK(BM_sharpScaleWhole)->Args({960, 720})->Args({1066, 800})->Unit(benchmark::kMicrosecond);

void BM_sharpScaleOneRow(benchmark::State& state) {
  const int width = int(state.range(0)), height = int(state.range(1));
  Frame frame;
  SharpScaler scaler;
  scaler.resize(width, height);
  std::vector<uint8_t> out(size_t(width) * size_t(height) * 4);
  scaler.draw(frame.pixels.data(), frame.colours.data(), out.data(), width * 4);
  for (auto _ : state) {
    ++frame.pixels[320 * 100];
    benchmark::DoNotOptimize(scaler.draw(frame.pixels.data(), frame.colours.data(), out.data(), width * 4));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_sharpScaleOneRow)->Args({960, 720})->Args({1066, 800})->Unit(benchmark::kMicrosecond);

}  // namespace
