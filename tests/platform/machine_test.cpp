// The virtual PC's clock, timer interrupt, keyboard, memory switch and the timer service.
#include <gtest/gtest.h>

#include "gfx/screen.h"
#include "music/kit.h"
#include "platform/host.h"
#include "platform/machine.h"

namespace {

int ticks = 0;
void countTick() { ++ticks; }
int otherTicks = 0;
void countOtherTick() { ++otherTicks; }

TEST(Machine, WaitsAdvanceVirtualTimeExactly) {
  VirtualPc pc;
  idleMilliseconds(1000);
  EXPECT_EQ(pc.nowNs(), 1'000'000'000);
  EXPECT_EQ(clockMilliseconds(), 1000u);  // a clock read is a poll: it costs a little
  EXPECT_GT(pc.nowNs(), 1'000'000'000);
}

// A loop waiting for an answer that changes at `change`: polled one by one, or with the polls that
// cannot see the change passed over. Both end at the same machine time with the same ticks.
TEST(Machine, PollsPassedOverEndWhereThePollsOneByOneEnd) {
  for (int64_t change : {int64_t(1), int64_t(19'999), int64_t(20'000), int64_t(20'001), int64_t(400'000),
                         int64_t(400'001), int64_t(123'456'789)}) {
    int64_t endNs[2];
    int endTicks[2];
    for (bool skip : {false, true}) {
      VirtualPc pc;
      ticks = 0;
      installTimerCallback(countTick, 17045);
      idleMilliseconds(3);
      const int64_t at = pc.nowNs() + change;
      bool passedOver = false;
      for (;;) {
        pollMachine();
        if (pc.nowNs() >= at) break;
        if (skip) passedOver = skipPollsBefore(at) || passedOver;
      }
      removeTimerCallback(countTick);
      endNs[skip] = pc.nowNs();
      endTicks[skip] = ticks;
      if (skip) {
        EXPECT_EQ(passedOver, change > 40'000) << change;
      }
    }
    EXPECT_EQ(endNs[1], endNs[0]) << change;
    EXPECT_EQ(endTicks[1], endTicks[0]) << change;
  }
}

TEST(Machine, TimerServiceCallsEachCallbackAtItsOwnRate) {
  VirtualPc pc;
  ticks = otherTicks = 0;
  installTimerCallback(countTick, 17045);       // 70 Hz
  installTimerCallback(countOtherTick, 65535);  // about 18.2 Hz
  idleMilliseconds(10'000);
  removeTimerCallback(countTick);
  removeTimerCallback(countOtherTick);
  EXPECT_NEAR(ticks, 700, 1);
  EXPECT_NEAR(otherTicks, 182, 1);
  idleMilliseconds(1000);
  EXPECT_NEAR(ticks, 700, 1);
}

TEST(Machine, ScheduledKeysLatchForTheRestOfTheRun) {
  MachineOptions options;
  options.keyTimesMs = {500};
  VirtualPc pc(options);
  EXPECT_FALSE(keyWaiting());
  idleMilliseconds(499);
  EXPECT_FALSE(keyWaiting());
  idleMilliseconds(1);
  EXPECT_TRUE(keyWaiting());
  idleMilliseconds(5000);
  EXPECT_TRUE(keyWaiting());
}

TEST(Machine, TheChosenMemoryRequestFailsAndOnlyThatOne) {
  MachineOptions options;
  options.failAllocation = 3;
  VirtualPc pc(options);
  void* a = allocateBlock(10);
  void* b = allocateBlock(10);
  void* c = allocateBlock(10);
  void* d = allocateBlock(10);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(c, nullptr);
  EXPECT_NE(d, nullptr);
  EXPECT_EQ(pc.blocksInUse(), 3u);
  releaseBlock(a);
  EXPECT_EQ(pc.blocksInUse(), 2u);
}

bool breakCalled = false;
void onBreak() {
  breakCalled = true;
  endProcess(7);
}

TEST(Machine, ABreakRunsTheHandlerAtTheNextContact) {
  VirtualPc pc;
  breakCalled = false;
  setBreakHandler(onBreak);
  idleMilliseconds(10);
  EXPECT_FALSE(breakCalled);
  pc.requestBreak();
  EXPECT_EQ(pc.run([] { idleMilliseconds(10); }), 7);
  EXPECT_TRUE(breakCalled);
}

TEST(Machine, EndProcessUnwindsToTheRunner) {
  VirtualPc pc;
  EXPECT_EQ(pc.run([] { endProcess(3); }), 3);
  EXPECT_EQ(pc.run([] {}), -1);
}

}  // namespace
