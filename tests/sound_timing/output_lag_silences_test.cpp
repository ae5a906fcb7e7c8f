// The silences read from an output clock's lag: a clock that moves a buffer at a time counts
// nothing, a lasting rise counts its length a few seconds later, and neither a moment of
// rendering ahead, nor a second or two late, nor a slow drift counts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "sound_timing/output_lag_silences.h"

namespace {

constexpr int rate = 44100;
constexpr double buffer = 0.052;  // the output's time moves this much at a time

// Reads the lag 100 times a second from `from` to `to` (s); `extra(t)` is added to the lag of a
// clock that moves a buffer at a time.
void readLags(OutputLagSilences& s, double from, double to, const std::function<double(double)>& extra) {
  for (double t = from; t < to; t += 0.01) s.add(t, 0.3 + std::fmod(t, buffer) + extra(t));
}

double countedMs(const OutputLagSilences& s) { return s.frames() * 1000.0 / rate; }

TEST(OutputLagSilences, CountsOnlyTheLastingRisesOfTheLag) {
  struct Case {
    const char* what;
    std::function<double(double)> extra;
    double ms;  // silence that should be counted by the end
  } cases[] = {
      {"a clock moving a buffer at a time", [](double) { return 0.0; }, 0},
      {"a 50 ms silence at 20 s", [](double t) { return t >= 20 ? 0.05 : 0.0; }, 50},
      {"two silences", [](double t) { return (t >= 12 ? 0.023 : 0.0) + (t >= 30 ? 0.046 : 0.0); }, 69},
      {"60 ms rendered ahead for 0.3 s", [](double t) { return t >= 20 && t < 20.3 ? -0.06 : 0.0; }, 0},
      {"a thread 60 ms late for two seconds, then caught up", [](double t) { return t >= 20 && t < 22 ? 0.06 : 0.0; },
       0},
      {"the device's clock drifting 0.5 ms a second", [](double t) { return -0.0005 * t; }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OutputLagSilences s(rate);
    readLags(s, 0, 60, c.extra);
    EXPECT_NEAR(countedMs(s), c.ms, 2.0);
  }
}

TEST(OutputLagSilences, ASilenceIsCountedWhenMostOfTheFloorsSecondsComeAfterIt) {
  OutputLagSilences s(rate);
  const auto silence = [](double t) { return t >= 20 ? 0.05 : 0.0; };
  readLags(s, 0, 22.5, silence);
  EXPECT_EQ(s.frames(), 0u);
  readLags(s, 22.5, 24.5, silence);
  EXPECT_NEAR(countedMs(s), 50, 2.0);
}

TEST(OutputLagSilences, AfterAResetTheLagStartsANewFloor) {
  // The output stopped, and its clock comes back a second behind: that is not a silence heard.
  OutputLagSilences s(rate);
  readLags(s, 0, 20, [](double) { return 0.0; });
  s.reset();
  readLags(s, 21, 60, [](double) { return 1.0; });
  EXPECT_EQ(s.frames(), 0u);
}

}  // namespace
