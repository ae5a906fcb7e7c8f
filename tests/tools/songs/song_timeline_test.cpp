// The generated songs: they load in libxmp and libopenmpt, both players agree on where every
// row starts to the frame, every order and row that the show waits for or acts on is there,
// the music plays without dead air and has died away where its part of the show ends, and the
// files are exactly what the scores compile to.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tools/lib/score.h"
#include "tools/lib/xm_writer.h"
#include "tools/songs/timeline.h"

namespace {

using songtest::Timeline;

struct OrderSpan {
  int rows = 0;              // highest row played in the order, plus one
  long long firstFrame = 0;  // where the order starts
  long long frames = 0;      // how long it lasts
};

std::map<int, OrderSpan> spansOf(const Timeline& t) {
  std::map<int, OrderSpan> spans;
  for (std::size_t i = 0; i < t.rows.size(); ++i) {
    const auto& r = t.rows[i];
    const long long end = i + 1 < t.rows.size() ? t.rows[i + 1].frame : t.totalFrames;
    auto [it, fresh] = spans.try_emplace(r.order);
    if (fresh) it->second.firstFrame = r.frame;
    it->second.rows = std::max(it->second.rows, r.row + 1);
    it->second.frames += end - r.frame;
  }
  return spans;
}

double seconds(long long frames) { return static_cast<double>(frames) / songtest::kRate; }

// What the show needs of an order: the rows it reads (songRow up to minRows) and, where the
// show holds a picture or runs timed steps through it, a least duration.
struct OrderNeed {
  int order;
  int minRows;
  double minSeconds;
};

struct SongCase {
  const char* name;
  std::vector<OrderNeed> needs;
  // Orders from `from` to the end must together last at least `tailSeconds`.
  int tailFrom;
  double tailSeconds;
  // Where the song's part of the show ends: `closeSeconds` after order `closeOrder` begins.
  // The music has come to its close there, and plays without a silent gap until then.
  int closeOrder;
  double closeSeconds;
};

const SongCase kSongs[] = {
    {"intro", {{2, 1, 0}, {4, 1, 0}, {5, 1, 0}, {6, 1, 0}}, 6, 10.0, 6, 9.5},
    {"main",
     {{3, 30, 0},  {4, 1, 0},   {5, 63, 0}, {6, 63, 0},   {7, 1, 0},  {8, 1, 0},    {9, 60, 0},
      {10, 1, 0},  {11, 55, 0}, {12, 1, 0}, {13, 1, 0},   {14, 1, 0}, {15, 59, 0},  {16, 59, 0},
      {17, 59, 0}, {18, 1, 0},  {19, 1, 0}, {20, 1, 4.2}, {21, 1, 0}, {22, 1, 6.7}, {23, 1, 0},
      {24, 1, 0},  {25, 1, 0},  {26, 1, 0}, {27, 1, 0},   {28, 1, 0}, {29, 1, 7.8}},
     25,
     25.0 + 7.8,
     29,
     7.7},
};

void PrintTo(const SongCase& c, std::ostream* os) { *os << c.name; }

class GeneratedSong : public testing::TestWithParam<SongCase> {
 protected:
  std::string xmPath() const { return std::string(MORVANE_BUILD_DIR) + "/" + GetParam().name + ".xm"; }
  std::string scorePath() const {
    return std::string(MORVANE_SOURCE_DIR) + "/data/songs/" + GetParam().name + ".score";
  }
  // libxmp's view of the song, rendered once per song for all the tests that read it.
  const Timeline& xmp() const {
    static std::map<std::string, Timeline> cache;
    auto it = cache.find(GetParam().name);
    if (it == cache.end())
      it = cache.emplace(GetParam().name, songtest::xmpTimeline(songtest::readFile(xmPath()))).first;
    return it->second;
  }
};

TEST_P(GeneratedSong, IsWhatItsScoreCompilesTo) {
  const auto built = songtest::readFile(xmPath());
  const auto first = xm::writeModule(score::load(scorePath()));
  const auto second = xm::writeModule(score::load(scorePath()));
  EXPECT_TRUE(first == second) << "two compilations in one process differ";
  EXPECT_TRUE(built == first) << xmPath() << " differs from a fresh compilation of " << scorePath();
}

TEST_P(GeneratedSong, PlayersAgreeOnEveryRowStart) {
  const Timeline& x = xmp();
  const Timeline m = songtest::openmptTimeline(songtest::readFile(xmPath()));
  ASSERT_FALSE(x.rows.empty());
  EXPECT_EQ(x.totalFrames, m.totalFrames) << "song lengths differ";
  ASSERT_EQ(x.rows.size(), m.rows.size()) << "the players play a different number of rows";
  long long worst = 0;
  for (std::size_t i = 0; i < x.rows.size(); ++i) {
    ASSERT_EQ(x.rows[i].order, m.rows[i].order) << "row #" << i;
    ASSERT_EQ(x.rows[i].row, m.rows[i].row) << "row #" << i << " of order " << x.rows[i].order;
    worst = std::max(worst, std::llabs(x.rows[i].frame - m.rows[i].frame));
    EXPECT_EQ(x.rows[i].frame, m.rows[i].frame)
        << "order " << x.rows[i].order << " row " << x.rows[i].row << " starts at different frames";
  }
  std::printf("%s: %zu rows, %.3f s, largest row-start difference %lld frames\n", GetParam().name, x.rows.size(),
              seconds(x.totalFrames), worst);
}

TEST_P(GeneratedSong, StaysBelowMinusOneDecibelFullScale) {
  const Timeline& t = xmp();
  std::printf("%s: peak %.1f dBFS\n", GetParam().name, 20.0 * std::log10(t.peak));
  EXPECT_LE(t.peak, 0.891) << "the mix clips or comes within 1 dB of it";
}

TEST_P(GeneratedSong, HoldsTheOrdersAndRowsTheShowUses) {
  const Timeline& t = xmp();
  const auto spans = spansOf(t);
  std::printf("%s: order  start s  rows  length s\n", GetParam().name);
  for (const auto& [order, s] : spans)
    std::printf("%s: %5d  %7.2f  %4d  %8.2f\n", GetParam().name, order, seconds(s.firstFrame), s.rows,
                seconds(s.frames));

  for (const OrderNeed& need : GetParam().needs) {
    const auto it = spans.find(need.order);
    ASSERT_NE(it, spans.end()) << "order " << need.order << " is never played";
    EXPECT_GE(it->second.rows, need.minRows) << "order " << need.order;
    EXPECT_GE(seconds(it->second.frames), need.minSeconds) << "order " << need.order;
  }
  // Orders are played in sequence: the show's waits compare with "at least".
  for (std::size_t i = 1; i < t.rows.size(); ++i)
    ASSERT_GE(t.rows[i].order, t.rows[i - 1].order) << "the song jumps back before its end";

  const auto tail = spans.find(GetParam().tailFrom);
  ASSERT_NE(tail, spans.end());
  EXPECT_GE(seconds(t.totalFrames - tail->second.firstFrame), GetParam().tailSeconds)
      << "the song ends too soon after order " << GetParam().tailFrom;
}

TEST_P(GeneratedSong, PlaysWithoutGapsAndHasDiedAwayAtItsClose) {
  constexpr double kSilent = 0.01;  // -40 dBFS
  const Timeline& t = xmp();
  const auto spans = spansOf(t);
  const auto close = spans.find(GetParam().closeOrder);
  ASSERT_NE(close, spans.end());
  const long long closeFrame = close->second.firstFrame + std::llround(GetParam().closeSeconds * songtest::kRate);

  // Rows that start at or after the close are silent; before it, no run of silent rows lasts
  // a second (a rest that long is dead air under the show).
  long long silentSince = -1;
  for (std::size_t i = 0; i < t.rows.size(); ++i) {
    const auto& r = t.rows[i];
    const double peak = t.rowPeaks[i];
    if (r.frame >= closeFrame) {
      if (peak >= kSilent) {
        ADD_FAILURE() << "order " << r.order << " row " << r.row << " still sounds after the close";
        break;
      }
      continue;
    }
    if (peak >= kSilent) {
      silentSince = -1;
    } else if (silentSince < 0) {
      silentSince = r.frame;
    } else {
      const long long end = i + 1 < t.rows.size() ? t.rows[i + 1].frame : t.totalFrames;
      if (seconds(std::min(end, closeFrame) - silentSince) >= 1.0) {
        ADD_FAILURE() << "silent for a second up to order " << r.order << " row " << r.row;
        silentSince = -1;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Songs, GeneratedSong, testing::ValuesIn(kSongs),
                         [](const testing::TestParamInfo<SongCase>& info) { return std::string(info.param.name); });

}  // namespace
