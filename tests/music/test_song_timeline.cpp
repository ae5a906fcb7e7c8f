// The song position as heard: rows count from their first frame, and after the song's end the
// position counts on past its last order with rows as long as its last pattern's.
#include <gtest/gtest.h>

#include "music/song_timeline.h"

namespace {

TEST(SongTimeline, ARowCountsFromItsFirstFrameHeard) {
  SongTimeline t;
  t.reset();
  EXPECT_EQ(t.at(0).row, 0);
  t.rowStarted(0, 0, 0, 64, false);
  t.rowStarted(5292, 0, 1, 64, false);
  EXPECT_EQ(t.at(0).row, 0);  // nothing heard yet
  EXPECT_EQ(t.at(1).row, 1);
  EXPECT_EQ(t.at(5292).row, 1);
  EXPECT_EQ(t.at(5293).row, 2);
  EXPECT_EQ(t.at(5293).order, 0);
}

TEST(SongTimeline, PastTheEndOrdersCountOnWithTheLastPatternsLength) {
  SongTimeline t;
  t.reset();
  uint64_t frame = 0;
  // Order 0 with 2 rows, order 1 (the last) with 3 rows, then the song starts again at order 0.
  const int rows[][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}};
  for (const auto& r : rows) t.rowStarted(frame++, r[0], r[1], r[0] == 0 ? 2 : 3, false);
  for (int i = 0; i < 8; ++i) t.rowStarted(frame++, i % 5 < 2 ? 0 : 1, i % 5 < 2 ? i % 5 : i % 5 - 2, 2, true);
  const SongPosition expected[] = {{0, 1}, {0, 2}, {1, 1}, {1, 2}, {1, 3}, {2, 1}, {2, 2}, {2, 3},
                                   {3, 1}, {3, 2}, {3, 3}, {4, 1}, {4, 2}};
  for (uint64_t f = 0; f < frame; ++f) {
    const SongPosition p = t.at(f + 1);
    EXPECT_EQ(p.order, expected[f].order) << "row " << f;
    EXPECT_EQ(p.row, expected[f].row) << "row " << f;
  }
}

}  // namespace
