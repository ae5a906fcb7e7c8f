// A run that starts later in the show (MORVANE_START): the machine gets there in virtual time,
// telling its viewers nothing, then its own clock goes on from that moment and the viewers see
// the video mode and every refresh from the first one at or after it. The files a run writes see
// the whole run on the full clock.
#include <gtest/gtest.h>

#include <memory>

#include "platform/host.h"
#include "platform/machine.h"
#include "platform/machine_core.h"

namespace {

struct Seen : ScanoutObserver {
  explicit Seen(bool isViewer) : isViewer(isViewer) {}
  void onScanout(const Scanout& s) override { refreshes.push_back(s.refresh), times.push_back(s.timeNs); }
  void onVideoMode(bool graphics) override { modes.push_back(graphics); }
  bool viewer() const override { return isViewer; }
  bool isViewer;
  std::vector<uint64_t> refreshes;
  std::vector<int64_t> times;
  std::vector<bool> modes;
};

constexpr int64_t ms = 1'000'000;

TEST(LateStart, ViewersSeeTheModeAndEveryRefreshFromTheFirstOneAtOrAfterTheStartAndFilesSeeAll) {
  const struct {
    int64_t startNs;
    uint64_t firstRefresh;
  } cases[] = {{1005 * ms, 71}, {1000 * ms, 70}, {1000 * ms + 1, 71}, {300 * ms, 21}};
  for (const auto& c : cases) {
    MachineOptions options;
    options.startNs = c.startNs;
    VirtualPc pc(options);
    Seen viewer(true), file(false);
    pc.addObserver(&viewer);
    pc.addObserver(&file);
    biosSetVideoMode(0x13);
    idleMilliseconds(200);
    biosSetVideoMode(3);
    biosSetVideoMode(0x13);
    idleMilliseconds(2000 - 200);
    ASSERT_EQ(viewer.modes, std::vector<bool>{true}) << c.startNs;
    ASSERT_FALSE(viewer.refreshes.empty());
    EXPECT_EQ(viewer.refreshes.front(), c.firstRefresh) << c.startNs;
    EXPECT_GE(viewer.times.front(), c.startNs);
    EXPECT_EQ(viewer.refreshes.back(), 140u);
    EXPECT_EQ(viewer.refreshes.size(), 140 - c.firstRefresh + 1);
    EXPECT_EQ(file.modes, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(file.refreshes.size(), 140u);
    EXPECT_EQ(pc.nowNs(), 2000 * ms) << "the clock goes on from the start as if it had run all along";
  }
}

// The start of a run in real time: its host clock takes over at the start and goes on from
// there, so machine time never goes back and never jumps by the time the way there took.
TEST(LateStart, RealTimeGoesOnFromTheStart) {
  MachineOptions options;
  options.startNs = 60'000 * ms;
  Machine machine(options, makeTimeBase(false));
  Seen viewer(true);
  machine.addObserver(&viewer);
  machine.setVideoMode(0x13);
  EXPECT_FALSE(machine.live());
  machine.idle(59'990 * ms);  // on the way: virtual time
  EXPECT_EQ(machine.nowNs(), 59'990 * ms);
  EXPECT_TRUE(viewer.refreshes.empty());
  machine.idle(20 * ms);  // the last 10 ms of it in real time
  EXPECT_TRUE(machine.live());
  EXPECT_GE(machine.nowNs(), 60'010 * ms);
  EXPECT_LT(machine.nowNs(), 70'000 * ms) << "a busy machine still does not take 10 s for 10 ms";
  ASSERT_FALSE(viewer.refreshes.empty());
  EXPECT_EQ(viewer.refreshes.front(), 4200u);
  EXPECT_EQ(viewer.modes, std::vector<bool>{true});
}

TEST(LateStart, ABreakOnTheWayThereEndsTheRunAtTheNextContact) {
  MachineOptions options;
  options.startNs = 60'000 * ms;
  VirtualPc pc(options);
  pc.requestBreak();
  EXPECT_EQ(pc.run([] { idleMilliseconds(10); }), 1);
  EXPECT_LT(pc.nowNs(), 60'000 * ms);
}

}  // namespace
