// How a rendered song sounds, in numbers: loudness as EBU R128 measures it (K-weighted,
// gated), the correlation of its two channels and its energy in octave bands.
#pragma once

#include <cstdint>
#include <iterator>
#include <vector>

namespace songtest {

struct StereoRender {
  std::vector<float> left, right;      // full scale is 1
  std::vector<long long> orderStarts;  // first frame of each order, by order number
};

// Plays the module once through libxmp at 44100 Hz with its default mixer settings (as the show
// does). Throws std::runtime_error if the module does not load.
StereoRender renderStereo(const std::vector<std::uint8_t>& module);

// A stretch of a render, in frames.
struct Span {
  long long begin = 0;
  long long end = 0;
};

Span wholeSong(const StereoRender& r);

// Frames from the start of order `first` to the start of order `last + 1` (or the song's end).
Span ordersSpan(const StereoRender& r, int first, int last);

// BS.1770 integrated loudness of the span in LUFS: 400 ms blocks, absolute gate -70, relative gate -10 LU.
double integratedLoudness(const StereoRender& r, Span s);

// EBU Tech 3342 loudness range in LU: short-term (3 s) loudness every 0.1 s, gated at -70 LUFS
// and 20 LU below their mean, the spread from the 10th to the 95th percentile.
double loudnessRange(const StereoRender& r, Span s);

// Pearson correlation of left and right over the span: 1 for mono, 0 for unrelated channels.
double channelCorrelation(const StereoRender& r, Span s);

// Octave bands for bandLevels: edges in Hz, the first band starts at 20 Hz.
inline constexpr double kBandEdges[] = {20, 60, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
inline constexpr int kBands = static_cast<int>(std::size(kBandEdges)) - 1;

// Mean power of the mid signal (left + right) / 2 in each band over the span, in dB full scale.
std::vector<double> bandLevels(const StereoRender& r, Span s);

}  // namespace songtest
