// A machine in real time on a busy host: a poller woken late does not miss a retrace, and a
// break ends even a long wait at once.
#include <gtest/gtest.h>

#include <chrono>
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

}  // namespace
