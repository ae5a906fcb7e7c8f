// Synth recipes: repeatable, peaks where asked, pitched loops in tune and without a seam, and
// XM tuning that plays a sound at the rate it was made for.
#include "tools/lib/synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>

namespace {

int peakOf(const synth::Sound& s) {
  int peak = 0;
  for (std::int16_t v : s.pcm) peak = std::max(peak, std::abs(static_cast<int>(v)));
  return peak;
}

// Each recipe is rendered twice with the same level of 0.5; the two renders must match sample for
// sample, the peak must land within one step of 0.5 × 32767 = 16383.5, so 16383 and 16384 both
// pass, and the loop must end inside the rendered PCM.
TEST(Synth, EveryRecipeIsRepeatableAndPeaksAtItsLevel) {
  for (const synth::Recipe& r : synth::recipes()) {
    SCOPED_TRACE(std::string(r.name));
    const synth::Sound a = synth::render(r.name, {{"level", 0.5}});
    const synth::Sound b = synth::render(r.name, {{"level", 0.5}});
    ASSERT_FALSE(a.pcm.empty());
    EXPECT_TRUE(a.pcm == b.pcm);
    EXPECT_NEAR(peakOf(a), 0.5 * 32767, 1.0);
    // loopStart is widened to size_t before the addition, so the sum is compared with pcm.size()
    // in the vector's size type.
    EXPECT_LE(static_cast<std::size_t>(a.loopStart) + a.loopLength, a.pcm.size());
  }
}

// For the two noise recipes, the same seed must give identical PCM and a different seed must give
// different PCM.
TEST(Synth, NoiseFollowsTheSeed) {
  for (const char* recipe : {"snare", "hat"}) {
    EXPECT_TRUE(synth::render(recipe, {{"seed", 5}}).pcm == synth::render(recipe, {{"seed", 5}}).pcm) << recipe;
    EXPECT_FALSE(synth::render(recipe, {{"seed", 5}}).pcm == synth::render(recipe, {{"seed", 6}}).pcm) << recipe;
  }
}

struct Pitched {
  const char* recipe;
  synth::Params params;
};

// Lets gtest print a parameter as the recipe followed by its overrides, e.g. "bass shape=1 sub=0".
void PrintTo(const Pitched& p, std::ostream* os) {
  *os << p.recipe;
  for (const auto& [k, v] : p.params) *os << ' ' << k << '=' << v;
}

class PitchedSound : public testing::TestWithParam<Pitched> {};

// Played at rateAtC4, the loop's strongest partial is the fundamental at 261.63 Hz.
TEST_P(PitchedSound, LoopSoundsC4) {
  const synth::Sound s = synth::render(GetParam().recipe, GetParam().params);
  ASSERT_GT(s.loopLength, 0u);
  const std::size_t length = s.loopLength;
  // This is the number of C-4 cycles that fit in the loop at rateAtC4. For example, at 26162.55653
  // Hz a 1000-frame loop holds exactly 10 cycles, so DFT bin 10 is the fundamental.
  const double expectedBin = 261.6255653 * static_cast<double>(length) / s.rateAtC4;
  const int fundamental = static_cast<int>(std::lround(expectedBin));
  EXPECT_NEAR(expectedBin, fundamental, 0.01) << "C-4 is not a whole number of cycles of the loop";
  int strongest = 0;
  double best = 0.0;
  // A direct DFT over bins 1 to three times the fundamental; bin 0 is skipped, so a DC offset can
  // never win.
  for (int bin = 1; bin <= 3 * fundamental; ++bin) {
    std::complex<double> sum = 0.0;
    for (std::size_t n = 0; n < length; ++n)
      sum += static_cast<double>(s.pcm[s.loopStart + n]) *
             std::polar(1.0, -2.0 * std::numbers::pi * bin * static_cast<double>(n) / static_cast<double>(length));
    // The strict comparison keeps the lower bin when two magnitudes tie.
    if (std::abs(sum) > best) {
      best = std::abs(sum);
      strongest = bin;
    }
  }
  EXPECT_EQ(strongest, fundamental);
}

// A band-limited wave bends smoothly: across the loop's wrap the second difference is no
// larger than anywhere inside. A repeated or missing frame at the seam makes it jump.
TEST_P(PitchedSound, LoopHasNoSeam) {
  const synth::Sound s = synth::render(GetParam().recipe, GetParam().params);
  const std::size_t n = s.loopLength;
  // Indices wrap modulo the loop length, so frame n reads frame 0 again, as playback of the loop
  // does.
  auto at = [&](std::size_t i) { return static_cast<double>(s.pcm[s.loopStart + (i % n)]); };
  // Second difference centred on i; adding n - 1 instead of subtracting 1 reaches frame i - 1
  // without unsigned underflow when i is 0.
  auto bend = [&](std::size_t i) { return std::abs(at(i + n - 1) - 2 * at(i) + at(i + 1)); };
  double inside = 0.0;
  for (std::size_t i = 1; i + 1 < n; ++i) inside = std::max(inside, bend(i));
  // bend(0) spans last, first and second frame, and bend(n - 1) spans the last two and the first.
  // The 2.0 allowance absorbs rounding to 16-bit samples.
  EXPECT_LE(bend(0), inside + 2.0);
  EXPECT_LE(bend(n - 1), inside + 2.0);
}

INSTANTIATE_TEST_SUITE_P(Recipes, PitchedSound,
                         testing::Values(Pitched{"bass", {{"sub", 0}}}, Pitched{"bass", {{"shape", 1}, {"sub", 0}}},
                                         Pitched{"pad", {{"detune", 0}}}, Pitched{"pad", {{"voices", 5}}},
                                         Pitched{"lead", {{"width", 0.5}}}, Pitched{"lead", {}}),
                         [](const testing::TestParamInfo<Pitched>& info) {
                           // Names are the recipe plus the position in Values: bass0, bass1, pad2,
                           // pad3, lead4, lead5.
                           return std::string(info.param.recipe) + std::to_string(info.index);
                         });

TEST(Synth, TuningPlaysC4AtTheRequestedRate) {
  // 8363 Hz plays C-4 with no correction, and 16726 Hz is one octave higher, i.e. 12 semitones.
  EXPECT_EQ(synth::tuningFor(8363).relativeNote, 0);
  EXPECT_EQ(synth::tuningFor(8363).finetune, 0);
  EXPECT_EQ(synth::tuningFor(16726).relativeNote, 12);
  for (double rate : {4000.0, 8363.0, 22050.0, 44100.0, 66976.0, 100000.0}) {
    const synth::Tuning t = synth::tuningFor(rate);
    EXPECT_LE(std::abs(t.finetune), 64) << rate;
    // The relative note counts semitones, and finetune counts 1/128 of a semitone. For example,
    // relativeNote 29 with finetune -28 is 28.78125 semitones above 8363 Hz, about 44094 Hz,
    // roughly 0.3 cents under 44100 and so inside the 0.4-cent bound.
    const double played = 8363.0 * std::pow(2.0, (t.relativeNote + t.finetune / 128.0) / 12.0);
    EXPECT_NEAR(1200.0 * std::log2(played / rate), 0.0, 0.4) << rate;  // cents
  }
}

TEST(Synth, RefusesUnknownRecipesAndParameters) {
  // Three separate refusals: an unknown recipe name, an unknown parameter name for a known recipe,
  // and a level of 2.
  EXPECT_THROW(synth::render("flute", {}), std::invalid_argument);
  EXPECT_THROW(synth::render("kick", {{"pich", 100}}), std::invalid_argument);
  EXPECT_THROW(synth::render("kick", {{"level", 2}}), std::invalid_argument);
}

}  // namespace
