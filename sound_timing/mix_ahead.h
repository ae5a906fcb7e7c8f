// A ring of mixed sound kept filled ahead of a sound device by a thread of its own, so that the
// device's thread only copies: a device thread that is woken late under load still finds sound
// ready, and the mixing never runs on it. The device's thread never waits for a lock here: a
// thread of normal priority that held one and was preempted by a busy process would hold up the
// device (and the sound would drop out). The ring also keeps the map from the frames the device
// has taken to the frames of the stream attached to it, with the silence it had to play in
// between (before a stream, or when the ring ran dry).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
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
  // Ends the stream; returns once `pull` is no longer being called. The device takes silence
  // from its next buffer on.
  void detach();

  // The device thread: fills `frames` frames, the device having taken `deviceFrame` frames
  // before them. Silence where the ring has nothing.
  void read(int16_t* out, int frames, uint64_t deviceFrame);

  // The stream frame that the device frame `deviceFrame` carries (0 before the stream), and back:
  // the device frame that will carry `streamFrame`, the ring not running dry (false before the
  // device has taken any of the stream).
  uint64_t streamFrameAt(uint64_t deviceFrame);
  bool deviceFrameOf(uint64_t streamFrame, uint64_t& deviceFrame);
  // The device thread: frames that the next read can fill with the stream (without running dry);
  // unlimited while no stream is attached (silence is always there).
  uint64_t readyFrames();
  // Frames of the attached stream mixed so far; 0 while none is attached.
  uint64_t streamFramesMixed();

  // Times the ring ran dry while a stream was attached, and the silent frames played for it.
  uint64_t dropouts() const { return dropouts_.load(); }
  uint64_t dropoutFrames() const { return dropoutFrames_.load(); }

 private:
  // One read of the device, written by the device thread and read by others without a lock:
  // `sequence` is odd while it is being written.
  struct Chunk {
    std::atomic<uint64_t> sequence{0};
    std::atomic<uint64_t> generation{0};
    std::atomic<uint64_t> device{0};  // first device frame of the read
    std::atomic<uint64_t> stream{0};  // the stream frame it started with
    std::atomic<int> real{0};         // frames of the stream in it; the rest was silence
    std::atomic<int> frames{0};       // frames of the read
  };
  struct ChunkCopy {
    uint64_t generation, device, stream;
    int real, frames;
  };
  static constexpr size_t chunkCount = 256;

  void mixLoop();
  void wakeMixer();
  void mixInto(int frames);  // with pullMutex_ held
  bool copyChunk(uint64_t index, ChunkCopy& out) const;
  uint64_t space() const;

  const int channels_;
  const int aheadFrames_;
  const int blockFrames_ = 1024;

  std::mutex pullMutex_;  // held while pull runs, and by attach and detach
  SoundPull pull_ = nullptr;
  void* context_ = nullptr;
  std::vector<int16_t> scratch_;

  // The ring: one writer (the mixing thread, or attach while it holds pullMutex_), one reader
  // (the device thread). Positions count frames from the start and never go back.
  std::vector<int16_t> ring_;
  std::atomic<uint64_t> written_{0}, taken_{0};
  // Even while a stream is attached, odd while none is. Each attach makes a new one, which the
  // device thread sees at its next read: it then starts at streamStart_.
  std::atomic<uint64_t> generation_{1};
  std::atomic<uint64_t> streamStart_{0};
  uint64_t deviceGeneration_ = 1;  // the device thread's own

  std::array<Chunk, chunkCount> chunks_;
  std::atomic<uint64_t> chunksWritten_{0};
  std::atomic<uint64_t> dropouts_{0}, dropoutFrames_{0};

  std::atomic<uint32_t> wakes_{0};  // moved on by every wake of the mixing thread
  std::atomic<bool> quit_{false};
  std::thread thread_;
};
