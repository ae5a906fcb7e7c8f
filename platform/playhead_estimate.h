// Where a callback-driven sound device is playing, from when it asks for sound. A device asks for
// the next buffer when the sound queued ahead of what is heard has drained to about one buffer,
// so the frames asked for so far, less that queue, are heard at the moment of the call. Calls
// can come late (the device's thread woken late) but never early, so of the recent calls the one
// that came earliest against the frame count sets the estimate; between calls it runs on at the
// device's rate, never past what the device was given, and never goes back.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

class PlayheadEstimate {
 public:
  // `queuedFrames`: the sound queued ahead of the playhead when the device asks.
  PlayheadEstimate(int rate, int queuedFrames);

  // The device asks for `frames` frames at machine time `nowNs`, `before` frames given so far.
  void asked(int64_t nowNs, uint64_t before, int frames);
  // Device frames heard by machine time `nowNs`.
  uint64_t heard(int64_t nowNs);
  // The machine time at which `deviceFrame` frames will have been heard; -1 before the first ask.
  int64_t dueNs(uint64_t deviceFrame);

 private:
  const int rate_;
  const int queuedFrames_;
  std::mutex mutex_;
  std::deque<int64_t> leads_;  // per recent ask: (frames before, as time) - time of the ask
  int64_t lead_ = 0;           // the largest of them: the earliest ask
  int64_t lastAskNs_ = 0;
  int64_t lastIntervalNs_ = 0;
  uint64_t given_ = 0;
  uint64_t heard_ = 0;
  bool started_ = false;
};
