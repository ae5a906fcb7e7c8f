// Loudness, channel correlation and band levels of a song rendered in libxmp.
//
// The K-weighting filter is built from its analogue prototype for 44100 Hz (the BS.1770 table
// gives coefficients for 48 kHz only): a high shelf of +4 dB above about 1.7 kHz, then a high
// pass at 38 Hz.
#include "tools/songs/audio_measures.h"

#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <type_traits>

#include "tools/songs/timeline.h"

namespace songtest {

// Loads the module from memory, then plays it one frame at a time until libxmp reports the first
// loop, so the render holds one pass of the song. It throws if the module cannot be loaded; if the
// player does not start, the render comes back empty.
StereoRender renderStereo(const std::vector<std::uint8_t>& module) {
  std::unique_ptr<std::remove_pointer_t<xmp_context>, void (*)(xmp_context)> ctx(xmp_create_context(),
                                                                                 xmp_free_context);
  if (xmp_load_module_from_memory(ctx.get(), module.data(), static_cast<long>(module.size())) != 0)
    throw std::runtime_error("libxmp cannot load the module");
  StereoRender r;
  if (xmp_start_player(ctx.get(), kRate, 0) == 0) {
    xmp_frame_info info;
    while (xmp_play_frame(ctx.get()) == 0) {
      xmp_get_frame_info(ctx.get(), &info);
      if (info.loop_count > 0) break;
      // Each order position records the sample index where it first appears. The resize gives any
      // order the player jumped over the same start. A position seen again, or lower than one
      // already seen, leaves the table unchanged.
      if (info.pos >= static_cast<int>(r.orderStarts.size()))
        r.orderStarts.resize(info.pos + 1, static_cast<long long>(r.left.size()));
      const auto* out = static_cast<const std::int16_t*>(info.buffer);
      // buffer_size is in bytes, so half of it is the count of int16 values, taken in interleaved
      // left/right pairs. For example, 1764 bytes give 882 values, which make 441 stereo samples.
      for (int i = 0; i + 1 < info.buffer_size / 2; i += 2) {
        r.left.push_back(out[i] / 32768.0f);
        r.right.push_back(out[i + 1] / 32768.0f);
      }
    }
    xmp_end_player(ctx.get());
  }
  xmp_release_module(ctx.get());
  return r;
}

// Returns the samples from the start of order `first` up to the start of order `last + 1`, or to
// the end of the render for the final order. For example, with orderStarts {0, 1000, 2500} and
// 4000 samples, (1, 1) gives {1000, 2500} and (2, 2) gives {2500, 4000}.
Span ordersSpan(const StereoRender& r, int first, int last) {
  const auto count = static_cast<int>(r.orderStarts.size());
  if (first < 0 || first > last || last >= count) throw std::out_of_range("no such orders");
  const long long end = last + 1 < count ? r.orderStarts[last + 1] : static_cast<long long>(r.left.size());
  return {r.orderStarts[first], end};
}

namespace {

struct Biquad {
  double b0, b1, b2, a1, a2;
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  double operator()(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
  }
};

Biquad highShelf() {
  // Bilinear transform of the analogue prototype: k = tan(pi * f / rate) prewarps the corner
  // frequency.
  const double k = std::tan(std::numbers::pi * 1681.974450955533 / kRate);
  const double q = 0.7071752369554196;
  const double vh = std::pow(10.0, 3.999843853973347 / 20.0);
  const double vb = std::pow(vh, 0.4996667741545416);
  const double a0 = 1.0 + k / q + k * k;
  return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
          2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

Biquad highPass() {
  const double k = std::tan(std::numbers::pi * 38.13547087602444 / kRate);
  const double q = 0.5003270373238773;
  const double a0 = 1.0 + k / q + k * k;
  return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

// K-weighted power (left plus right) summed over each 100 ms step of the span.
std::vector<double> weightedStepPower(const StereoRender& r, Span s) {
  // A step is kRate / 10 samples. Samples after the last whole step are dropped, so a 10000-sample
  // span at 44100 Hz gives 2 steps and ignores the last 1180.
  constexpr long long kStep = kRate / 10;
  Biquad shelfL = highShelf(), shelfR = highShelf(), passL = highPass(), passR = highPass();
  std::vector<double> steps(static_cast<std::size_t>((s.end - s.begin) / kStep), 0.0);
  for (long long i = 0; i < static_cast<long long>(steps.size()) * kStep; ++i) {
    const double l = passL(shelfL(r.left[s.begin + i]));
    const double rr = passR(shelfR(r.right[s.begin + i]));
    steps[i / kStep] += l * l + rr * rr;
  }
  return steps;
}

// Loudness of every window of `width` steps, one window per step.
std::vector<double> windowLoudness(const std::vector<double>& steps, int width) {
  // A running sum over the last `width` steps produces one value per step, once the first window
  // is full. The output has steps.size() - width + 1 entries, or none if there are fewer steps
  // than the width.
  std::vector<double> out;
  double sum = 0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    sum += steps[i];
    if (i >= static_cast<std::size_t>(width)) sum -= steps[i - width];
    if (i + 1 >= static_cast<std::size_t>(width)) {
      // The clamp to zero absorbs rounding drift from the subtraction. The 1e-20 floor turns
      // silence into about -200.7 rather than minus infinity.
      const double power = std::max(sum, 0.0) / (width * (kRate / 10));
      out.push_back(-0.691 + 10.0 * std::log10(std::max(power, 1e-20)));
    }
  }
  return out;
}

// Averages in the power domain and converts back to the loudness scale. Callers pass only
// non-empty vectors.
double powerMean(const std::vector<double>& loudness) {
  double sum = 0;
  for (double l : loudness) sum += std::pow(10.0, (l + 0.691) / 10.0);
  return -0.691 + 10.0 * std::log10(sum / static_cast<double>(loudness.size()));
}

std::vector<double> above(const std::vector<double>& loudness, double gate) {
  std::vector<double> kept;
  std::copy_if(loudness.begin(), loudness.end(), std::back_inserter(kept), [gate](double l) { return l > gate; });
  return kept;
}

// In-place iterative radix-2 transform: bit-reversal reordering first, then butterflies of
// doubling length. The size must be a power of two.
void fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> w = std::polar(1.0, -2.0 * std::numbers::pi / static_cast<double>(len));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> wk = 1.0;
      for (std::size_t k = 0; k < len / 2; ++k, wk *= w) {
        const auto u = a[i + k], v = a[i + k + len / 2] * wk;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

}  // namespace

Span wholeSong(const StereoRender& r) { return {0, static_cast<long long>(r.left.size())}; }

// Uses 400 ms blocks with a 100 ms hop. Blocks at or below -70 are dropped, then blocks at or
// below 10 below the mean of the survivors. If nothing passes either gate, the result is -70.
double integratedLoudness(const StereoRender& r, Span s) {
  const auto blocks = above(windowLoudness(weightedStepPower(r, s), 4), -70.0);
  if (blocks.empty()) return -70.0;
  const auto gated = above(blocks, powerMean(blocks) - 10.0);
  return gated.empty() ? -70.0 : powerMean(gated);
}

// Uses 3 s windows, an absolute gate at -70 and a relative gate 20 below their mean. The result is
// the distance between the 10th and 95th nearest-rank percentiles. With 11 gated values, this
// reads index 10 (lround(9.5)) minus index 1.
double loudnessRange(const StereoRender& r, Span s) {
  const auto windows = above(windowLoudness(weightedStepPower(r, s), 30), -70.0);
  if (windows.empty()) return 0.0;
  auto gated = above(windows, powerMean(windows) - 20.0);
  std::sort(gated.begin(), gated.end());
  const auto at = [&gated](double p) {
    return gated[static_cast<std::size_t>(std::lround(p * static_cast<double>(gated.size() - 1)))];
  };
  return at(0.95) - at(0.10);
}

double channelCorrelation(const StereoRender& r, Span s) {
  double lr = 0, ll = 0, rr = 0;
  for (long long i = s.begin; i < s.end; ++i) {
    lr += static_cast<double>(r.left[i]) * r.right[i];
    ll += static_cast<double>(r.left[i]) * r.left[i];
    rr += static_cast<double>(r.right[i]) * r.right[i];
  }
  // The correlation is not mean-removed. A silent channel counts as fully correlated.
  return ll > 0 && rr > 0 ? lr / std::sqrt(ll * rr) : 1.0;
}

// Hann-windowed, non-overlapping 8192-sample blocks of the mono mix; a tail shorter than a block
// is ignored. The DC and Nyquist bins are skipped. The factor 2 folds in the mirrored half of the
// spectrum.
std::vector<double> bandLevels(const StereoRender& r, Span s) {
  constexpr std::size_t kSize = 8192;
  std::vector<double> window(kSize);
  for (std::size_t i = 0; i < kSize; ++i)
    window[i] = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / kSize);
  double windowPower = 0;
  for (double w : window) windowPower += w * w;

  std::vector<double> power(kBands, 0.0);
  std::vector<std::complex<double>> a(kSize);
  int blocks = 0;
  for (long long at = s.begin; at + static_cast<long long>(kSize) <= s.end; at += kSize, ++blocks) {
    for (std::size_t i = 0; i < kSize; ++i) a[i] = window[i] * 0.5 * (r.left[at + i] + r.right[at + i]);
    fft(a);
    for (std::size_t k = 1; k < kSize / 2; ++k) {
      const double hz = static_cast<double>(k) * kRate / kSize;
      for (int b = 0; b < kBands; ++b)
        if (hz >= kBandEdges[b] && hz < kBandEdges[b + 1]) power[b] += 2.0 * std::norm(a[k]) / (windowPower * kSize);
    }
  }
  std::vector<double> db(kBands);
  // A span with no whole block leaves every band at the -200 dB floor.
  for (int b = 0; b < kBands; ++b) db[b] = 10.0 * std::log10(std::max(power[b] / std::max(blocks, 1), 1e-20));
  return db;
}

}  // namespace songtest
