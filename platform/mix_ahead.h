// A ring of mixed sound kept filled ahead of a sound device by a thread of its own, so that the
// device's thread only copies: a device thread that is woken late under load still finds sound
// ready, and the mixing never runs on it. The ring also keeps the map from the frames the device
// has taken to the frames of the stream attached to it, with the silence it had to play in
// between (before a stream, or when the ring ran dry).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/machine.h"

class MixAhead {
 public:
  // `aheadFrames`: how much mixed sound the thread keeps ready.
  MixAhead(int channels, int aheadFrames);
  ~MixAhead();
  MixAhead(const MixAhead&) = delete;
  MixAhead& operator=(const MixAhead&) = delete;

  // Starts a stream from `pull`: its frame 0 is the first frame the device takes after this.
  // The first frames are mixed before it returns.
  void attach(SoundPull pull, void* context);
  // Ends the stream; returns once `pull` is no longer being called. The device takes silence.
  void detach();

  // The device thread: fills `frames` frames, the device having taken `deviceFrame` frames
  // before them. Silence where the ring has nothing.
  void read(int16_t* out, int frames, uint64_t deviceFrame);

  // The stream frame that the device frame `deviceFrame` carries (0 before the stream), and back:
  // the device frame that will carry `streamFrame`, the ring not running dry (false before the
  // device has taken any of the stream).
  uint64_t streamFrameAt(uint64_t deviceFrame);
  bool deviceFrameOf(uint64_t streamFrame, uint64_t& deviceFrame);

  // Times the ring ran dry while a stream was attached, and the silent frames played for it.
  uint64_t dropouts();
  uint64_t dropoutFrames();

 private:
  struct Chunk {
    uint64_t device;  // first device frame of a read
    uint64_t stream;  // the stream frame it started with
    int real;         // frames of the stream in it; the rest was silence
    int frames;       // frames of the read
  };
  void mixLoop();
  void mixInto(int frames);  // with pullMutex_ held

  const int channels_;
  const int aheadFrames_;
  const int blockFrames_ = 1024;

  std::mutex pullMutex_;  // held while pull runs
  SoundPull pull_ = nullptr;
  void* context_ = nullptr;
  std::vector<int16_t> scratch_;

  std::mutex mutex_;  // the ring, the chunks and the counters
  std::condition_variable wake_;
  std::vector<int16_t> ring_;
  uint64_t written_ = 0, taken_ = 0;  // stream frames put into and taken out of the ring
  uint64_t generation_ = 0;           // counts attaches, so a late block of a gone stream is dropped
  bool attached_ = false, quit_ = false;
  bool streamStarted_ = false;
  std::deque<Chunk> chunks_;
  uint64_t dropouts_ = 0, dropoutFrames_ = 0;

  std::thread thread_;
};
