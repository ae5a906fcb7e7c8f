// The song position as heard: rows count from their first frame, and after the song's end the
// position counts on past the order it ended in, in orders of at least 64 rows at its last row
// duration, never wrapping.
#include <gtest/gtest.h>

#include "music/song_timeline.h"

namespace {

TEST(SongTimeline, ARowCountsFromItsFirstFrameHeard) {
  SongTimeline t;
  t.reset();
  EXPECT_EQ(t.at(0).row, 0);
  t.rowStarted(0, 0, 0, 64, 5292);
  t.rowStarted(5292, 0, 1, 64, 5292);
  EXPECT_EQ(t.at(0).row, 0);  // nothing heard yet
  EXPECT_EQ(t.nextChange(0), 1u);
  EXPECT_EQ(t.at(1).row, 1);
  EXPECT_EQ(t.nextChange(1), 5293u);
  EXPECT_EQ(t.at(5292).row, 1);
  EXPECT_EQ(t.at(5293).row, 2);
  EXPECT_EQ(t.at(5293).order, 0);
  EXPECT_EQ(t.nextChange(5293), 0u);  // the next row is not mixed yet
}

struct PastTheEnd {
  int lastPatternRows;
  int expectedRowsPerOrder;
};

class SongTimelinePastTheEnd : public ::testing::TestWithParam<PastTheEnd> {};

TEST_P(SongTimelinePastTheEnd, CountsOnInOrdersOfAtLeast64RowsAtTheLastRowDuration) {
  const PastTheEnd c = GetParam();
  SongTimeline t;
  t.reset();
  // Order 0 with 2 rows of 10 frames, then the last order with rows of 7 frames.
  t.rowStarted(0, 0, 0, 2, 10);
  t.rowStarted(10, 0, 1, 2, 10);
  uint64_t frame = 20;
  for (int r = 0; r < c.lastPatternRows; ++r, frame += 7) t.rowStarted(frame, 1, r, c.lastPatternRows, 7);
  t.songEnded(frame);
  t.rowStarted(frame, 0, 0, 2, 10);  // the music starts again; the position does not follow it

  EXPECT_EQ(t.at(frame).order, 1);
  EXPECT_EQ(t.at(frame).row, c.lastPatternRows);
  const int rows = c.expectedRowsPerOrder;
  for (int k = 0; k < 3 * rows; ++k) {
    const uint64_t start = frame + uint64_t(k) * 7;
    ASSERT_EQ(t.nextChange(start), start + 1) << "row " << k;
    const SongPosition p = t.at(start + 1);
    ASSERT_EQ(p.order, 2 + k / rows) << "row " << k;
    ASSERT_EQ(p.row, k % rows + 1) << "row " << k;
    ASSERT_EQ(t.at(start + 7).row, p.row) << "a counted row lasts the last row's 7 frames";
  }
}

INSTANTIATE_TEST_SUITE_P(LastPatterns, SongTimelinePastTheEnd,
                         ::testing::Values(PastTheEnd{1, 64}, PastTheEnd{8, 64}, PastTheEnd{64, 64},
                                           PastTheEnd{200, 200}));

TEST(SongTimeline, ASongThatNeverPlaysARowCountsOnFromOrderZero) {
  SongTimeline t;
  t.reset(100);
  t.songEnded(0);
  EXPECT_EQ(t.at(0).order, 0);
  EXPECT_EQ(t.at(0).row, 0);
  EXPECT_EQ(t.at(1).order, 0);
  EXPECT_EQ(t.at(1).row, 1);
  EXPECT_EQ(t.at(6401).order, 1);
  EXPECT_EQ(t.at(6401).row, 1);
}

TEST(SongTimeline, RowsMixedAfterTheEndAreNotHeardAndTheOrderNeverWraps) {
  SongTimeline t;
  t.reset();
  t.rowStarted(0, 5, 0, 4, 1);
  t.songEnded(1);
  t.rowStarted(1, 0, 0, 4, 1);
  EXPECT_EQ(t.at(1).order, 5);
  EXPECT_EQ(t.at(2).order, 6);
  uint16_t previous = 0;
  for (uint64_t heard :
       {uint64_t(64) * 65000, uint64_t(64) * 65530, uint64_t(64) * 65536, uint64_t(1) << 40, uint64_t(1) << 62}) {
    const uint16_t order = t.at(heard).order;
    EXPECT_GE(order, previous) << heard;
    previous = order;
  }
  EXPECT_EQ(previous, 0xFFFF);
}

}  // namespace
