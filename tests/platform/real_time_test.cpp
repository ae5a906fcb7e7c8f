// A machine in real time on a busy host: a poller woken late does not miss a retrace, a break
// ends even a long wait at once, waits in a row keep the pace they have in virtual time, a frame
// loop that reads the song position between frames is not taken for a spin, and a waiting show
// wakes no more often than what it waits for can change (each wake costs the host a switch).
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "platform/machine_core.h"

namespace {

TEST(RealTimeMachine, APollerThatSleptThroughARetraceStillSeesItOnce) {
  Machine machine(MachineOptions{}, makeTimeBase(false));
  for (int attempt = 0; attempt < 20; ++attempt) {
    // Read outside a retrace, then sleep past the next one (a refresh every 14.3 ms, its retrace
    // 1.4 ms long) and read again outside a retrace.
    while (machine.inPort(0x3DA) & 0x08) {
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(16));
    const int64_t t = machine.nowNs();
    const int64_t sinceRefresh = t % (1'000'000'000 / 70);
    if (sinceRefresh < Machine::retraceNs + 200'000) continue;  // landed in a retrace: try again
    EXPECT_TRUE(machine.inPort(0x3DA) & 0x08) << "the retrace in between was missed";
    EXPECT_FALSE(machine.inPort(0x3DA) & 0x08) << "it is reported once";
    return;
  }
  GTEST_SKIP() << "the host never woke outside a retrace";
}

struct BreakEnds {};

TEST(RealTimeMachine, ABreakEndsALongWaitAtOnce) {
  Machine machine(MachineOptions{}, makeTimeBase(false));
  machine.setBreakHandler([] { throw BreakEnds{}; });
  std::thread other([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    machine.requestBreak();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(machine.idle(10'000'000'000), BreakEnds);
  other.join();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// A host clock that the test moves: work moves it on, and every wait ends `lateNs` after it was due
// (the host woke the thread late).
struct SteppedClock final : TimeBase {
  int64_t t = 0, lateNs = 0;
  int waits = 0;
  int64_t now() override { return t; }
  void waitUntil(int64_t until) override {
    ++waits;
    if (until > t) t = until + lateNs;
  }
  bool isVirtual() const override { return false; }
  void continueFrom(int64_t from) override { t = from; }
};

constexpr int64_t ms = 1'000'000;

TEST(RealTimeMachine, ARunOfWaitsWithWorkBetweenThemTakesWhatTheWaitsAddUpTo) {
  auto owned = std::make_unique<SteppedClock>();
  SteppedClock* clock = owned.get();
  clock->lateNs = 1 * ms;
  Machine machine(MachineOptions{}, std::move(owned));
  // A scroller: draws for 3 ms, waits 20 ms, fifty times. In virtual time that is 1000 ms.
  for (int i = 0; i < 50; ++i) {
    clock->t += 3 * ms;
    machine.idle(20 * ms);
  }
  EXPECT_EQ(clock->t, 3 * ms + 50 * 20 * ms + 1 * ms);
  // After a long stretch of work the next wait is a whole wait from its start.
  clock->t += 100 * ms;
  const int64_t before = clock->t;
  machine.idle(20 * ms);
  EXPECT_EQ(clock->t, before + 20 * ms + 1 * ms);
}

TEST(RealTimeMachine, ReadingsWithWorkBetweenThemAreNotASpinButBackToBackOnesAre) {
  auto owned = std::make_unique<SteppedClock>();
  SteppedClock* clock = owned.get();
  Machine machine(MachineOptions{}, std::move(owned));
  // A frame loop reading the song position between stretches of drawing never rests.
  for (int i = 0; i < 20; ++i) {
    clock->t += 2 * ms;
    machine.poll();
  }
  EXPECT_EQ(clock->waits, 0);
  // So does a frame that reads it eight times in one go.
  clock->t += 2 * ms;
  for (int i = 0; i < 8; ++i) machine.poll();
  EXPECT_EQ(clock->waits, 0);
  // A wait loop reading it back to back rests from the sixteenth reading on: briefly until the
  // spin has lasted a millisecond, then until the song's next change.
  clock->t += 2 * ms;
  const int64_t nextRow = clock->t + 50 * ms;
  for (int i = 0; i < 20; ++i) machine.pollUntil(nextRow);
  EXPECT_EQ(clock->waits, 3);
  EXPECT_GE(clock->t, nextRow);
  // The song has moved on: the loop that sees the new row ends, the keyboard is looked at and
  // the next wait reads the song once more (it may end on that reading). None of them sleeps.
  const int64_t rowAfter = clock->t + 50 * ms;
  machine.pollUntil(rowAfter);
  machine.poll();
  machine.pollUntil(rowAfter);
  EXPECT_LT(clock->t, rowAfter - 40 * ms);
  // A wait that goes on reading the song, looking at the keyboard between, rests until it changes.
  machine.poll();
  machine.pollUntil(rowAfter);
  EXPECT_GE(clock->t, rowAfter);
}

TEST(RealTimeMachine, AWaitLoopWokenByTheSongGoesBackToRestOnItsThirdReadingOfTheNewRow) {
  auto owned = std::make_unique<SteppedClock>();
  SteppedClock* clock = owned.get();
  clock->lateNs = ms / 4;
  Machine machine(MachineOptions{}, std::move(owned));
  // The opening's loop: the song's order, then the keyboard, again and again.
  int64_t change = 100 * ms;
  while (clock->t < change) {
    machine.pollUntil(change);
    machine.poll();
  }
  // Each row then costs the loop one wake, although the device's latency estimate moves the
  // expected change by a few microseconds from one reading to the next.
  for (int row = 0; row < 5; ++row) {
    change += 100 * ms;
    const int waitsBefore = clock->waits;
    for (int reading = 0; reading < 3; ++reading) {
      EXPECT_LT(clock->t, change) << "row " << row << ": reading " << reading << " was late";
      machine.pollUntil(change + (reading % 2 == 0 ? 7'000 : -3'000));
      machine.poll();
    }
    EXPECT_GE(clock->t, change);
    EXPECT_EQ(clock->waits - waitsBefore, 1) << "row " << row;
  }
}

TEST(RealTimeMachine, AWaitForTheNextRetraceWakesWhenTheBitFlipsAndNoMoreOften) {
  auto owned = std::make_unique<SteppedClock>();
  SteppedClock* clock = owned.get();
  clock->lateNs = ms / 10;
  Machine machine(MachineOptions{}, std::move(owned));
  const int64_t refresh = 1'000'000'000 / 70;
  clock->t = 10 * refresh + ms / 5;  // a fade step done early in a retrace
  for (int frame = 0; frame < 3; ++frame) {
    const int waitsBefore = clock->waits;
    while (machine.inPort(0x3DA) & 0x08) {
    }
    while (!(machine.inPort(0x3DA) & 0x08)) {
    }
    EXPECT_EQ(clock->waits - waitsBefore, 2) << "the end of the retrace, then the next one";
    EXPECT_GE(clock->t, (11 + frame) * refresh);
    EXPECT_LT(clock->t, (11 + frame) * refresh + Machine::retraceNs);
    clock->t += ms / 5;
    machine.outPort(0x3C8, 0);
  }
}

struct Watcher final : ScanoutObserver {
  bool watches;
  int scanouts = 0;
  explicit Watcher(bool w) : watches(w) {}
  void onScanout(const Scanout&) override { ++scanouts; }
  bool watchesPicture() const override { return watches; }
};

TEST(RealTimeMachine, ARestingShowIsWokenForANewPictureOnlyWhenSomebodyWatches) {
  for (const bool watched : {true, false}) {
    auto owned = std::make_unique<SteppedClock>();
    SteppedClock* clock = owned.get();
    Machine machine(MachineOptions{}, std::move(owned));
    Watcher watcher(watched);
    machine.addObserver(&watcher);
    machine.setVideoMode(0x13);
    clock->t = 2 * ms;
    machine.displayMemory()[0] = 7;  // a new picture, then a long wait
    machine.idle(100 * ms);
    EXPECT_EQ(clock->waits, watched ? 2 : 1) << (watched ? "watched" : "not watched");
    EXPECT_EQ(clock->t, 102 * ms);
    EXPECT_GE(watcher.scanouts, 1) << "the refreshes are still delivered";
  }
}

// A host that presents at its own moments (a browser's animation frame) asks for the refresh due
// by then while the show rests: it gets the picture drawn since, without the show's own contact.
// A requested break is left to the show's next contact, where the show can end.
struct LastPicture final : ScanoutObserver {
  int scanouts = 0;
  uint8_t first = 0;
  void onScanout(const Scanout& s) override {
    ++scanouts;
    first = s.pixels[0];
  }
  bool watchesPicture() const override { return true; }
};

TEST(HostPresentation, AHostPresentingAtItsOwnMomentGetsTheRefreshDueByThen) {
  struct Case {
    const char* what;
    int64_t at;
    bool breakRequested;
    bool scannedOut;
  };
  const Case cases[] = {
      {"a refresh is due", 30 * ms, false, true},
      {"no refresh is due yet", 20 * ms, false, false},
      {"a break waits for the show", 30 * ms, true, false},
  };
  for (const Case& c : cases) {
    auto owned = std::make_unique<SteppedClock>();
    SteppedClock* clock = owned.get();
    Machine machine(MachineOptions{}, std::move(owned));
    LastPicture picture;
    machine.addObserver(&picture);
    machine.setVideoMode(0x13);
    clock->t = 15 * ms;
    machine.inPort(0x3DA);  // the show's last contact: the first refresh (14.3 ms) is scanned out
    const int before = picture.scanouts;
    machine.displayMemory()[0] = 9;  // drawn, then the show rests
    if (c.breakRequested) machine.requestBreak();
    clock->t = c.at;
    machine.scanOutDue();
    EXPECT_EQ(picture.scanouts > before, c.scannedOut) << c.what;
    EXPECT_EQ(picture.first == 9, c.scannedOut) << c.what;
  }
}

TEST(HostPresentation, InVirtualTimeTheRequestChangesNothing) {
  Machine machine(MachineOptions{}, makeTimeBase(true));
  LastPicture picture;
  machine.addObserver(&picture);
  machine.setVideoMode(0x13);
  const int64_t before = machine.nowNs();
  const int scanouts = picture.scanouts;
  machine.scanOutDue();
  EXPECT_EQ(machine.nowNs(), before);
  EXPECT_EQ(picture.scanouts, scanouts);
}

}  // namespace
