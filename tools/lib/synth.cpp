// The synth recipes. Drums are rendered once at 44100 Hz and play at that rate on C-4. Pitched
// sounds are additive (band-limited) waves whose loop holds a whole number of cycles of every
// partial, so the loop is seamless; C-4 then plays the wave at 261.63 Hz. Every sound is scaled
// so that its peak is exactly its `level`, which keeps a mix of several channels clear of
// clipping.
#include "tools/lib/synth.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <numbers>
#include <stdexcept>

namespace synth {

namespace {

constexpr double kDrumRate = 44100.0;
constexpr double kC4Hz = 261.6255653005986;  // 440 Hz nine semitones down
constexpr double kUntunedC4Rate = 8363.0;
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// xorshift32: a fixed, platform-independent noise source.
class Noise {
 public:
  explicit Noise(double seed) : state_(static_cast<std::uint32_t>(seed) * 2654435761u + 0x9E3779B9u) {
    if (state_ == 0) state_ = 1;
  }
  double next() {  // uniform in [-1, 1)
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
  }

 private:
  std::uint32_t state_;
};

// One-pole filter: lowpass state, high-pass as input minus lowpass.
struct OnePole {
  double coefficient;
  double state = 0.0;
  explicit OnePole(double cutoffHz, double rate) : coefficient(1.0 - std::exp(-kTwoPi * cutoffHz / rate)) {}
  double low(double x) { return state += coefficient * (x - state); }
  double high(double x) { return x - low(x); }
};

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

std::size_t framesFor(double seconds) { return static_cast<std::size_t>(std::lround(seconds * kDrumRate)); }

// Scales to the requested peak and quantizes; a one-shot gets a short fade at its end so that a
// truncated tail does not click.
Sound finish(std::vector<double> x, double level, double rateAtC4, std::uint32_t loopStart, std::uint32_t loopLength) {
  if (loopLength == 0) {
    const std::size_t fade = std::min<std::size_t>(256, x.size());
    for (std::size_t i = 0; i < fade; ++i) x[x.size() - 1 - i] *= static_cast<double>(i) / static_cast<double>(fade);
  }
  double peak = 0.0;
  for (double v : x) peak = std::max(peak, std::abs(v));
  const double gain = peak > 0.0 ? level * 32767.0 / peak : 0.0;
  Sound s;
  s.pcm.reserve(x.size());
  for (double v : x) s.pcm.push_back(static_cast<std::int16_t>(std::lround(v * gain)));
  s.rateAtC4 = rateAtC4;
  s.loopStart = loopStart;
  s.loopLength = loopLength;
  return s;
}

// Sum of harmonics h = 1..limit with amplitude amp(h), over `frames` frames in which the
// fundamental completes `cycles` cycles; phase(h) offsets each harmonic. Harmonics that the
// sample cannot hold (half a cycle per frame or faster) are left out.
void addHarmonics(std::vector<double>& x, double cycles, int limit, const std::function<double(int)>& amp,
                  const std::function<double(int)>& phase) {
  const double frames = static_cast<double>(x.size());
  for (int h = 1; h <= limit; ++h) {
    const double a = amp(h);
    if (a == 0.0) continue;
    const double step = kTwoPi * h * cycles / frames;
    if (step >= std::numbers::pi) break;  // at or above the sample's own Nyquist limit: it would alias
    const double p0 = phase(h);
    for (std::size_t n = 0; n < x.size(); ++n) x[n] += a * std::sin(step * static_cast<double>(n) + p0);
  }
}

// Gentle roll-off above `harmonics`, so brightness is a smooth control, not a hard cut.
double taper(int h, double harmonics) { return 1.0 / (1.0 + std::pow(h / harmonics, 4.0)); }
int harmonicLimit(double harmonics) { return std::min(160, static_cast<int>(std::ceil(harmonics * 3.0))); }

Sound kick(const Params& p) {
  const double start = p.at("pitch"), end = p.at("drop"), sweep = p.at("sweep"), decay = p.at("decay");
  const double click = p.at("click");
  Noise noise(p.at("seed"));
  std::vector<double> x(framesFor(p.at("length")));
  double phase = 0.0;
  for (std::size_t n = 0; n < x.size(); ++n) {
    const double t = static_cast<double>(n) / kDrumRate;
    const double f = end + (start - end) * std::exp(-t / sweep);
    phase += kTwoPi * f / kDrumRate;
    x[n] = std::sin(phase) * std::exp(-t / decay) + click * noise.next() * std::exp(-t / 0.004);
  }
  return finish(std::move(x), p.at("level"), kDrumRate, 0, 0);
}

Sound snare(const Params& p) {
  const double tone = p.at("tone"), mix = p.at("noise"), decay = p.at("decay"), toneDecay = p.at("tonedecay");
  Noise noise(p.at("seed"));
  OnePole hp(300.0 + 5000.0 * p.at("bright"), kDrumRate);
  std::vector<double> x(framesFor(p.at("length")));
  double phase = 0.0;
  for (std::size_t n = 0; n < x.size(); ++n) {
    const double t = static_cast<double>(n) / kDrumRate;
    phase += kTwoPi * tone * (1.0 + 0.5 * std::exp(-t / 0.01)) / kDrumRate;
    const double body = (std::sin(phase) + 0.35 * std::sin(1.5 * phase)) * std::exp(-t / toneDecay);
    const double rattle = hp.high(noise.next()) * std::exp(-t / decay);
    x[n] = (1.0 - mix) * body + mix * 1.6 * rattle;
  }
  return finish(std::move(x), p.at("level"), kDrumRate, 0, 0);
}

Sound hat(const Params& p) {
  // Six detuned square waves at the inharmonic ratios of the classic analogue hi-hat, mixed with
  // noise and high-passed.
  static constexpr double kRatios[6] = {1.0, 1.4471, 1.6170, 1.9265, 2.5028, 2.6637};
  const double base = 320.0, metal = p.at("metal"), decay = p.at("decay");
  Noise noise(p.at("seed"));
  OnePole hp1(2000.0 + 8000.0 * p.at("bright"), kDrumRate);
  OnePole hp2(2000.0 + 8000.0 * p.at("bright"), kDrumRate);
  std::vector<double> x(framesFor(p.at("length")));
  for (std::size_t n = 0; n < x.size(); ++n) {
    const double t = static_cast<double>(n) / kDrumRate;
    double squares = 0.0;
    for (double r : kRatios) squares += std::fmod(t * base * r, 1.0) < 0.5 ? 1.0 : -1.0;
    const double raw = metal * squares / 6.0 + (1.0 - metal) * noise.next();
    x[n] = hp2.high(hp1.high(raw)) * std::exp(-t / decay);
  }
  return finish(std::move(x), p.at("level"), kDrumRate, 0, 0);
}

// Pitched sounds: `period` frames per cycle at C-4.
Sound bass(const Params& p) {
  constexpr int kPeriod = 256;
  const double shape = p.at("shape"), harmonics = p.at("harmonics"), sub = p.at("sub");
  // Two cycles, so that the sub-octave sine completes one.
  std::vector<double> x(2 * kPeriod, 0.0);
  addHarmonics(
      x, 2.0, harmonicLimit(harmonics),
      [&](int h) { return ((1.0 - shape) + (h % 2 == 1 ? shape : 0.0)) / h * taper(h, harmonics); },
      [](int) { return 0.0; });
  addHarmonics(
      x, 1.0, 1, [&](int) { return sub; }, [](int) { return 0.0; });
  return finish(std::move(x), p.at("level"), kC4Hz * kPeriod, 0, 2 * kPeriod);
}

Sound pad(const Params& p) {
  // The loop holds kCycles cycles of the centre voice; a voice detuned by d completes
  // kCycles + d, so every voice and every harmonic of it loops without a seam.
  constexpr int kPeriod = 128;
  constexpr int kCycles = 128;
  const int voices = static_cast<int>(p.at("voices"));
  const double detune = p.at("detune"), harmonics = p.at("harmonics");
  Noise noise(p.at("seed"));
  std::vector<double> x(static_cast<std::size_t>(kPeriod * kCycles), 0.0);
  for (int v = 0; v < voices; ++v) {
    const double spread = voices > 1 ? static_cast<double>(v) - (voices - 1) / 2.0 : 0.0;
    const double cycles = kCycles + std::round(detune * spread);
    std::vector<double> phases(static_cast<std::size_t>(harmonicLimit(harmonics)) + 1);
    for (double& ph : phases) ph = std::numbers::pi * (noise.next() + 1.0);
    addHarmonics(
        x, cycles, harmonicLimit(harmonics), [&](int h) { return taper(h, harmonics) / h; },
        [&](int h) { return phases[static_cast<std::size_t>(h)]; });
  }
  return finish(std::move(x), p.at("level"), kC4Hz * kPeriod, 0, static_cast<std::uint32_t>(kPeriod * kCycles));
}

Sound lead(const Params& p) {
  constexpr int kPeriod = 256;
  const double width = p.at("width"), harmonics = p.at("harmonics");
  std::vector<double> x(kPeriod, 0.0);
  addHarmonics(
      x, 1.0, harmonicLimit(harmonics),
      [&](int h) { return std::sin(std::numbers::pi * h * width) / h * taper(h, harmonics); },
      [](int) { return std::numbers::pi / 2.0; });
  return finish(std::move(x), p.at("level"), kC4Hz * kPeriod, 0, kPeriod);
}

struct Entry {
  Recipe recipe;
  Sound (*make)(const Params&);
};

const std::vector<Entry>& entries() {
  static const std::vector<Entry> table = {
      {{"kick",
        "sine with a falling pitch and a click",
        {{"pitch", 140, 40, 400, "start frequency, Hz"},
         {"drop", 48, 20, 200, "end frequency, Hz"},
         {"sweep", 0.035, 0.005, 0.5, "pitch fall time constant, s"},
         {"decay", 0.22, 0.02, 2, "amplitude time constant, s"},
         {"click", 0.25, 0, 1, "noise click at the start"},
         {"length", 0.45, 0.05, 2, "length, s"},
         {"level", 0.7, 0.05, 0.9, "peak, fraction of full scale"},
         {"seed", 1, 0, 65535, "noise seed"}}},
       kick},
      {{"snare",
        "pitched body and high-passed noise",
        {{"tone", 185, 60, 800, "body frequency, Hz"},
         {"noise", 0.65, 0, 1, "noise share of the mix"},
         {"decay", 0.16, 0.01, 2, "noise time constant, s"},
         {"tonedecay", 0.06, 0.005, 1, "body time constant, s"},
         {"bright", 0.6, 0, 1, "noise high-pass, 0 dull .. 1 bright"},
         {"length", 0.4, 0.05, 3, "length, s"},
         {"level", 0.6, 0.05, 0.9, "peak, fraction of full scale"},
         {"seed", 2, 0, 65535, "noise seed"}}},
       snare},
      {{"hat",
        "metallic squares and noise, high-passed; a long decay makes a cymbal",
        {{"decay", 0.045, 0.005, 3, "time constant, s"},
         {"length", 0.3, 0.02, 6, "length, s"},
         {"bright", 0.8, 0, 1, "high-pass, 0 dull .. 1 bright"},
         {"metal", 0.3, 0, 1, "square-wave share of the mix"},
         {"level", 0.45, 0.05, 0.9, "peak, fraction of full scale"},
         {"seed", 3, 0, 65535, "noise seed"}}},
       hat},
      {{"bass",
        "looped saw/square wave with a sub-octave sine",
        {{"shape", 0, 0, 1, "0 saw .. 1 square"},
         {"harmonics", 16, 1, 60, "brightness: harmonics before the roll-off"},
         {"sub", 0.3, 0, 1, "sub-octave sine"},
         {"level", 0.6, 0.05, 0.9, "peak, fraction of full scale"}}},
       bass},
      {{"pad",
        "several detuned saw voices in one seamless loop",
        {{"voices", 3, 1, 7, "number of voices"},
         {"detune", 1, 0, 4, "spread between voices, steps of 1/128 of the pitch"},
         {"harmonics", 10, 1, 50, "brightness: harmonics before the roll-off"},
         {"level", 0.5, 0.05, 0.9, "peak, fraction of full scale"},
         {"seed", 4, 0, 65535, "phase seed"}}},
       pad},
      {{"lead",
        "looped pulse wave",
        {{"width", 0.3, 0.05, 0.5, "pulse width, fraction of the cycle"},
         {"harmonics", 20, 1, 60, "brightness: harmonics before the roll-off"},
         {"level", 0.5, 0.05, 0.9, "peak, fraction of full scale"}}},
       lead},
  };
  return table;
}

}  // namespace

const std::vector<Recipe>& recipes() {
  static const std::vector<Recipe> list = [] {
    std::vector<Recipe> r;
    for (const Entry& e : entries()) r.push_back(e.recipe);
    return r;
  }();
  return list;
}

Sound render(std::string_view name, const Params& given) {
  const auto& table = entries();
  const auto it = std::find_if(table.begin(), table.end(), [&](const Entry& e) { return e.recipe.name == name; });
  if (it == table.end()) {
    std::string known;
    for (const Entry& e : table) known += (known.empty() ? "" : ", ") + std::string(e.recipe.name);
    throw std::invalid_argument("unknown synth recipe '" + std::string(name) + "' (known: " + known + ")");
  }
  const Recipe& recipe = it->recipe;
  for (const auto& [key, value] : given) {
    const auto spec = std::find_if(recipe.params.begin(), recipe.params.end(),
                                   [&](const ParamSpec& s) { return s.name == key; });
    if (spec == recipe.params.end()) {
      std::string known;
      for (const ParamSpec& s : recipe.params) known += (known.empty() ? "" : ", ") + std::string(s.name);
      throw std::invalid_argument("unknown parameter '" + key + "' for " + std::string(name) + " (known: " + known +
                                  ")");
    }
    if (!(value >= spec->min && value <= spec->max))
      throw std::invalid_argument(std::string(name) + " " + key + "=" + number(value) + " is outside " +
                                  number(spec->min) + ".." + number(spec->max));
  }
  Params full;
  for (const ParamSpec& s : recipe.params) {
    const auto g = given.find(s.name);
    full[std::string(s.name)] = g != given.end() ? g->second : s.fallback;
  }
  return it->make(full);
}

Tuning tuningFor(double rateAtC4) {
  const double semitones = 12.0 * std::log2(rateAtC4 / kUntunedC4Rate);
  const long total = std::lround(semitones * 128.0);
  const long note = std::lround(semitones);
  if (note < -96 || note > 95) throw std::invalid_argument("playback rate " + number(rateAtC4) + " Hz cannot be tuned");
  return Tuning{static_cast<int>(note), static_cast<int>(total - note * 128)};
}

}  // namespace synth
