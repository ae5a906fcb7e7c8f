// How the generated songs sound as a whole: loud enough and no louder, with quiet and loud
// stretches (a loudness range), a stereo image that is not mono, a sub-bass that does not
// swamp the rest, a main song whose sections do not all sound alike, and an accent where the
// torus begins.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/songs/audio_measures.h"
#include "tools/songs/timeline.h"

namespace {

using songtest::Span;
using songtest::StereoRender;

const StereoRender& rendered(const std::string& name) {
  static std::map<std::string, StereoRender> cache;
  auto it = cache.find(name);
  if (it == cache.end()) {
    const std::string path = std::string(MORVANE_BUILD_DIR) + "/" + name + ".xm";
    it = cache.emplace(name, songtest::renderStereo(songtest::readFile(path))).first;
  }
  return it->second;
}

double powerSum(const std::vector<double>& levels, int from, int to) {
  double sum = 0;
  for (int b = from; b < to; ++b) sum += std::pow(10.0, levels[b] / 10.0);
  return sum;
}

struct SoundCase {
  const char* name;
  double minRange, maxRange;  // EBU loudness range, LU
  double maxCorrelation;      // left against right over the whole song
};

// Both songs sit at -16 LUFS with the sub-bass (20-60 Hz) at least 6 dB under the rest.
// The main song moves between a breakdown and a climax and is spread across the stereo field;
// the intro keeps its quieter, narrower mix.
const SoundCase kSongs[] = {
    {"intro", 5.0, 9.0, 1.0},
    {"main", 6.0, 8.0, 0.85},
};

void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }

class SongSound : public testing::TestWithParam<SoundCase> {};

TEST_P(SongSound, HasItsLoudnessRangeWidthAndBass) {
  const SoundCase& c = GetParam();
  const StereoRender& r = rendered(c.name);
  ASSERT_FALSE(r.left.empty());
  const Span all = songtest::wholeSong(r);

  const double loudness = songtest::integratedLoudness(r, all);
  const double range = songtest::loudnessRange(r, all);
  const double correlation = songtest::channelCorrelation(r, all);
  const auto bands = songtest::bandLevels(r, all);
  const double subBass = bands[0] - 10.0 * std::log10(powerSum(bands, 1, songtest::kBands));
  std::printf("%s: %.1f LUFS, range %.1f LU, correlation %.2f, sub-bass %.1f dB against the rest\n", c.name, loudness,
              range, correlation, subBass);

  EXPECT_NEAR(loudness, -16.0, 1.0);
  EXPECT_GE(range, c.minRange) << "too little difference between quiet and loud stretches";
  EXPECT_LE(range, c.maxRange) << "the quiet stretches are too quiet against the loud ones";
  EXPECT_LE(correlation, c.maxCorrelation) << "the mix is close to mono";
  EXPECT_LE(subBass, -6.0) << "the sub-bass is heavy";
}

INSTANTIATE_TEST_SUITE_P(Songs, SongSound, testing::ValuesIn(kSongs),
                         [](const testing::TestParamInfo<SoundCase>& info) { return std::string(info.param.name); });

// The main song's sections, by order: the torus in D minor, the cut-outs in F minor over a
// broken beat, the scroller a tone up at full tilt. Any two of them differ by several dB in at
// least one octave band.
TEST(MainSongSections, SoundDifferent) {
  const StereoRender& r = rendered("main");
  struct Section {
    const char* name;
    int first, last;
  };
  const Section sections[] = {{"torus", 4, 8}, {"cut-outs", 15, 17}, {"scroller", 25, 28}};
  std::vector<std::vector<double>> levels;
  for (const Section& s : sections) {
    levels.push_back(songtest::bandLevels(r, songtest::ordersSpan(r, s.first, s.last)));
    std::printf("%-9s", s.name);
    for (double l : levels.back()) std::printf(" %6.1f", l);
    std::printf("\n");
  }
  for (std::size_t a = 0; a < levels.size(); ++a)
    for (std::size_t b = a + 1; b < levels.size(); ++b) {
      double widest = 0;
      for (int band = 0; band < songtest::kBands; ++band)
        widest = std::max(widest, std::abs(levels[a][band] - levels[b][band]));
      EXPECT_GE(widest, 3.0) << sections[a].name << " and " << sections[b].name << " have the same spectrum";
    }
}

// The dissolve (order 24) opens with a breakdown and the scroller (orders 25-28) is the
// climax: the breakdown is far quieter than the climax, and the climax the loudest section.
TEST(MainSongSections, BreakDownAndBuildToTheScroller) {
  const StereoRender& r = rendered("main");
  const Span dissolve = songtest::ordersSpan(r, 24, 24);
  const Span breakdown{dissolve.begin, dissolve.begin + 48 * songtest::kRate / 10};  // rows 0..47
  const double quiet = songtest::integratedLoudness(r, breakdown);
  const double climax = songtest::integratedLoudness(r, songtest::ordersSpan(r, 25, 28));
  std::printf("breakdown %.1f LUFS, scroller %.1f LUFS\n", quiet, climax);
  EXPECT_GE(climax - quiet, 8.0);
  const std::pair<int, int> others[] = {{4, 8}, {10, 11}, {15, 17}, {19, 23}};
  for (auto [first, last] : others)
    EXPECT_GT(climax, songtest::integratedLoudness(r, songtest::ordersSpan(r, first, last)) + 1.0)
        << "orders " << first << "-" << last << " are as loud as the scroller";
}

// How sharply the sound rises at a frame: the energy of the mid signal's first difference
// (which weights the highs of an attack) in the 20 ms from the frame against the 20 ms before
// it, in dB.
double attackAt(const StereoRender& r, long long frame) {
  const long long span = songtest::kRate / 50;
  auto energy = [&](long long from) {
    double sum = 0;
    for (long long i = std::max(1LL, from); i < from + span && i < (long long)r.left.size(); ++i) {
      const double now = r.left[size_t(i)] + r.right[size_t(i)],
                   before = r.left[size_t(i - 1)] + r.right[size_t(i - 1)];
      sum += (now - before) * (now - before);
    }
    return sum;
  };
  return 10 * std::log10((energy(frame) + 1e-12) / (energy(frame - span) + 1e-12));
}

// The torus's first frame comes with order 4: a hit there, rising more sharply than the snare
// pickup on the row before it, so the accent falls on the picture and not a tenth of a second
// early.
TEST(MainSongCues, TheTorusBeginsOnAnAccent) {
  const StereoRender& r = rendered("main");
  const long long torus = r.orderStarts.at(4), row = songtest::kRate / 10;
  const double onTorus = attackAt(r, torus), rowBefore = attackAt(r, torus - row);
  std::printf("attack on the torus's first row %.1f dB, on the row before %.1f dB\n", onTorus, rowBefore);
  EXPECT_GE(onTorus, 4.0);
  EXPECT_GT(onTorus, rowBefore + 2.0);
}

}  // namespace
