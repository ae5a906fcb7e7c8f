// The song position that the show reads, as the kit gives it while a generated song plays in
// virtual time: at every moment it is the row whose first frame has been heard, by libopenmpt's
// account of the same file; after the song's end it counts on past the last order.
#include <gtest/gtest.h>

#include <algorithm>

#include "music/kit.h"
#include "music/song_position.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "timeline.h"

namespace {

class KitPosition : public ::testing::TestWithParam<const char*> {};

TEST_P(KitPosition, FollowsTheRowsHeardAndCountsOnPastTheEnd) {
  const std::string path = std::string(MORVANE_BUILD_DIR) + "/" + GetParam();
  const songtest::Timeline reference = songtest::openmptTimeline(songtest::readFile(path));
  ASSERT_FALSE(reference.rows.empty());

  VirtualPc pc;
  initSound();
  autodetectSound();
  Song* song = loadSong(path.c_str());
  ASSERT_EQ(kitErrorCode, 0);
  const int64_t start = clockNanoseconds();
  startSong(song);
  ASSERT_EQ(kitErrorCode, 0);
  EXPECT_EQ(uint16_t(songRow), 0);  // nothing heard yet

  // Every millisecond of the song: the row whose first frame is among the frames heard.
  size_t mismatches = 0;
  for (;;) {
    idleMilliseconds(1);
    const uint16_t order = songOrder, row = songRow;
    const long long heard = (clockNanoseconds() - start) * songtest::kRate / 1'000'000'000;
    if (heard >= reference.totalFrames) break;
    const auto it = std::lower_bound(reference.rows.begin(), reference.rows.end(), heard,
                                     [](const songtest::RowStart& r, long long f) { return r.frame < f; });
    ASSERT_NE(it, reference.rows.begin());
    const songtest::RowStart& expected = *(it - 1);
    if (order != expected.order || row != expected.row + 1) {
      if (++mismatches <= 5) {
        ADD_FAILURE() << "at frame " << heard << ": heard " << order << "/" << row << ", expected " << expected.order
                      << "/" << expected.row + 1;
      }
    }
  }
  EXPECT_EQ(mismatches, 0u);

  // Past the end: orders keep rising one at a time, in orders of at least 64 rows.
  const songtest::RowStart& last = reference.rows.back();
  const int lastRows = std::max(last.row + 1, 64);
  uint16_t previousOrder = songOrder;
  for (int ms = 0; ms < 30'000; ++ms) {
    idleMilliseconds(1);
    const uint16_t order = songOrder, row = songRow;
    EXPECT_GE(order, previousOrder);
    EXPECT_GE(row, 1);
    EXPECT_LE(row, lastRows);
    if (order > previousOrder) {
      EXPECT_EQ(order, previousOrder + 1);
    }
    previousOrder = order;
  }
  EXPECT_GT(previousOrder, last.order + 1);
  stopSong();
  freeSong(song);
}

INSTANTIATE_TEST_SUITE_P(Songs, KitPosition, ::testing::Values("intro.xm", "main.xm"));

}  // namespace
