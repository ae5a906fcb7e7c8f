// The mix-ahead ring and its mixing thread.
#include "platform/mix_ahead.h"

#include <algorithm>
#include <cstring>

MixAhead::MixAhead(int channels, int aheadFrames)
    : channels_(channels), aheadFrames_(std::max(aheadFrames, 2 * 1024)) {
  ring_.resize(size_t(aheadFrames_ + 2 * blockFrames_) * size_t(channels_));
  thread_ = std::thread([this] { mixLoop(); });
}

MixAhead::~MixAhead() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    quit_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void MixAhead::attach(SoundPull pull, void* context) {
  // Holding pullMutex_ keeps the mixing thread out of pull while the stream changes; the new
  // generation makes mixInto drop any block that was pulled for the old stream.
  std::lock_guard<std::mutex> pulling(pullMutex_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ++generation_;
    attached_ = false;
    written_ = taken_ = 0;
    chunks_.clear();
  }
  pull_ = pull;
  context_ = context;
  // Sound is ready before the device can take any of the stream.
  mixInto(2 * blockFrames_);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only from here do read() and the mixing thread use the ring; until then read() plays
    // silence.
    attached_ = true;
  }
  wake_.notify_all();
}

void MixAhead::detach() {
  // Waits for a pull in progress on the mixing thread to end, which is how detach returns only
  // once pull is no longer called.
  std::lock_guard<std::mutex> pulling(pullMutex_);
  pull_ = nullptr;
  context_ = nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  ++generation_;
  attached_ = false;
  written_ = taken_ = 0;
  chunks_.clear();
}

void MixAhead::mixInto(int frames) {
  uint64_t generation;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    generation = generation_;
  }
  scratch_.resize(size_t(frames) * size_t(channels_));
  pull_(context_, scratch_.data(), frames);
  std::lock_guard<std::mutex> lock(mutex_);
  // The lock is dropped while pull runs, so the read thread is not held up by mixing.
  if (generation != generation_) return;  // detached (or attached anew) meanwhile
  const uint64_t capacity = ring_.size() / size_t(channels_);
  for (int done = 0; done < frames;) {
    // written_ never wraps; the modulo gives the slot, and a copy splits at the ring's end:
    // capacity 4096, written_ 4000, 1024 frames copy 96 then 928.
    const uint64_t at = written_ % capacity;
    const int n = int(std::min<uint64_t>(uint64_t(frames - done), capacity - at));
    std::memcpy(&ring_[at * size_t(channels_)], &scratch_[size_t(done) * size_t(channels_)],
                size_t(n) * size_t(channels_) * sizeof(int16_t));
    written_ += uint64_t(n);
    done += n;
  }
}

void MixAhead::mixLoop() {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return quit_ || (attached_ && written_ - taken_ < uint64_t(aheadFrames_)); });
      if (quit_) return;
    }
    // pullMutex_ is taken after mutex_ is released, keeping the same order as attach and detach
    // (pullMutex_, then mutex_).
    std::lock_guard<std::mutex> pulling(pullMutex_);
    if (pull_) mixInto(blockFrames_);
  }
}

void MixAhead::read(int16_t* out, int frames, uint64_t deviceFrame) {
  bool refill = false;
  int real = 0;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (attached_) {
      const uint64_t capacity = ring_.size() / size_t(channels_);
      real = int(std::min<uint64_t>(uint64_t(frames), written_ - taken_));
      for (int done = 0; done < real;) {
        const uint64_t at = taken_ % capacity;
        const int n = int(std::min<uint64_t>(uint64_t(real - done), capacity - at));
        std::memcpy(out + size_t(done) * size_t(channels_), &ring_[at * size_t(channels_)],
                    size_t(n) * size_t(channels_) * sizeof(int16_t));
        taken_ += uint64_t(n);
        done += n;
      }
      // Every read is recorded, even an all-silent one, so the device-to-stream map knows where
      // silence fell.
      chunks_.push_back(Chunk{deviceFrame, taken_ - uint64_t(real), real, frames});
      if (chunks_.size() > 512) chunks_.pop_front();
      if (real < frames) {
        ++dropouts_;
        dropoutFrames_ += uint64_t(frames - real);
      }
      refill = written_ - taken_ < uint64_t(aheadFrames_);
    }
  }
  std::memset(out + size_t(real) * size_t(channels_), 0, size_t(frames - real) * size_t(channels_) * sizeof(int16_t));
  if (refill) wake_.notify_one();
}

uint64_t MixAhead::streamFrameAt(uint64_t deviceFrame) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (auto it = chunks_.rbegin(); it != chunks_.rend(); ++it) {
    // Chunk device 1000, stream 500, real 300: device frame 1400 gives 500 + min(400, 300) = 800,
    // the last stream frame before the silence.
    if (it->device <= deviceFrame) return it->stream + std::min<uint64_t>(deviceFrame - it->device, uint64_t(it->real));
  }
  return 0;
}

bool MixAhead::deviceFrameOf(uint64_t streamFrame, uint64_t& deviceFrame) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (chunks_.empty()) return false;
  const Chunk& last = chunks_.back();
  if (streamFrame >= last.stream + uint64_t(last.real)) {
    // Still in the ring: it follows the last read without a gap while the ring has sound.
    deviceFrame = last.device + uint64_t(last.frames) + (streamFrame - last.stream - uint64_t(last.real));
    return true;
  }
  for (auto it = chunks_.rbegin(); it != chunks_.rend(); ++it) {
    if (streamFrame >= it->stream) {
      deviceFrame = it->device + (streamFrame - it->stream);
      return true;
    }
  }
  return false;
}

uint64_t MixAhead::dropouts() {
  std::lock_guard<std::mutex> lock(mutex_);
  return dropouts_;
}

uint64_t MixAhead::dropoutFrames() {
  std::lock_guard<std::mutex> lock(mutex_);
  return dropoutFrames_;
}
