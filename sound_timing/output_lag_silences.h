// The silences of a sound output whose only sign of them is its clock: where a browser's audio
// thread, or the sound server's stream behind it, is kept from running in time, the listener hears
// silence and the output's clock falls behind the system's for good by that much. The lag of the
// output's clock behind the system's is read often; the silences are the lasting rises of its
// floor.
#pragma once

#include <cstdint>
#include <deque>

class OutputLagSilences {
 public:
  // The lag jitters by up to the output's buffer (the output's time moves a buffer at a time),
  // for a second or so by more when its thread is late and catches up, dips for a moment where
  // the output renders ahead to refill its buffer, and drifts slowly where the device's clock and
  // the system's differ. So the floor is the median of the least lags of the last few seconds,
  // each second on its own: neither a second that stayed high nor one that dipped moves it, a
  // drift does, and a silence raises it for good.
  static constexpr int secondsPerFloor = 5;
  // A rise of the floor by more than this is a silence.
  static constexpr double riseSeconds = 0.004;

  explicit OutputLagSilences(int rate) : rate_(rate) {}

  // One reading: the lag (s) at system time `now` (s). A silence is counted once most of the
  // seconds of the floor come after it, about three seconds later.
  void add(double now, double lag);
  // The output stopped running: the readings after this start a new floor.
  void reset();
  // The frames of silence counted so far.
  uint64_t frames() const { return frames_; }

 private:
  struct Second {
    int64_t index;  // whole seconds of system time
    double least;
  };
  void countSecond();

  const int rate_;
  std::deque<Second> seconds_;  // the last whole seconds, then the one being read
  bool floored_ = false;
  double floor_ = 0;  // the counted floor
  uint64_t frames_ = 0;
};
