// The playhead of a sound device whose server tells its latency: the frames written so far less
// the latency (what is queued in the server and the sink ahead of the speaker) is the frame
// being heard at the moment the latency was read. Between readings the playhead runs on at the
// device's rate while the server says it is playing, never past what was written and never
// back; while it is not playing (suspended, run dry, not started) it stands.
//
// The server's thread publishes readings without waiting for anyone; a reader takes a
// consistent copy, trying again in the rare case that it changed while it read.
#pragma once

#include <atomic>
#include <cstdint>

#include "sound_timing/seqlock.h"

class LatencyPlayhead {
 public:
  explicit LatencyPlayhead(int rate);

  // The server's thread: at machine time `nowNs`, `written` frames have been written and the
  // frame `heard` is leaving the speaker; `playing` says whether it moves on.
  void publish(int64_t nowNs, uint64_t heard, uint64_t written, bool playing);
  // One reader thread: frames heard by machine time `nowNs`.
  uint64_t heard(int64_t nowNs);
  // Machine time at which `frame` frames will have been heard; -1 while it stands or before the
  // first reading.
  int64_t dueNs(uint64_t frame) const;

 private:
  struct Reading {
    int64_t atNs;
    uint64_t heard, written;
    bool playing;
  };
  bool reading(Reading& out) const;

  const int rate_;
  Seqlock seqlock_;
  std::atomic<int64_t> atNs_{0};
  std::atomic<uint64_t> heard_{0}, written_{0};
  std::atomic<bool> playing_{false};
  uint64_t readerHeard_ = 0;  // the reader's own: what it last returned
};
