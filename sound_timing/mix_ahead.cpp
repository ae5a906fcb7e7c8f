// The mix-ahead ring and its mixing thread.
#include "sound_timing/mix_ahead.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>

#include "sound_timing/thread_priority.h"

MixAhead::MixAhead(int channels, int aheadFrames) : channels_(channels), aheadFrames_(std::max(aheadFrames, 2 * 1024)) {
  // Room for what is mixed ahead, a block in progress, the first frames of a new stream and what
  // a device may still be reading of the last one.
  ring_.resize(size_t(aheadFrames_ + 8 * blockFrames_) * size_t(channels_));
  thread_ = std::thread([this] { mixLoop(); });
}

MixAhead::~MixAhead() {
  quit_.store(true);
  wakeMixer();
  thread_.join();
}

// The device thread calls this too: it takes no lock, and a wake that comes while the mixing
// thread is about to sleep is not lost (the count it sleeps on has moved).
void MixAhead::wakeMixer() {
  wakes_.fetch_add(1);
  wakes_.notify_one();
}

uint64_t MixAhead::space() const {
  const uint64_t capacity = ring_.size() / size_t(channels_);
  const uint64_t unread = written_.load() - std::min(taken_.load(), written_.load());
  return unread >= capacity ? 0 : capacity - unread;
}

void MixAhead::attach(SoundPull pull, void* context) {
  std::lock_guard<std::mutex> pulling(pullMutex_);
  pull_ = pull;
  context_ = context;
  streamStart_.store(written_.load());
  // Sound is ready before the device can take any of the stream.
  mixInto(2 * blockFrames_);
  const uint64_t g = generation_.load();
  generation_.store(g % 2 == 1 ? g + 1 : g + 2);
  wakeMixer();
}

void MixAhead::detach() {
  std::lock_guard<std::mutex> pulling(pullMutex_);
  pull_ = nullptr;
  context_ = nullptr;
  const uint64_t g = generation_.load();
  if (g % 2 == 0) generation_.store(g + 1);
}

void MixAhead::mixInto(int frames) {
  scratch_.resize(size_t(frames) * size_t(channels_));
  pull_(context_, scratch_.data(), frames);
  const uint64_t capacity = ring_.size() / size_t(channels_);
  uint64_t w = written_.load(std::memory_order_relaxed);
  for (int done = 0; done < frames;) {
    const uint64_t at = w % capacity;
    const int n = int(std::min<uint64_t>(uint64_t(frames - done), capacity - at));
    std::memcpy(&ring_[at * size_t(channels_)], &scratch_[size_t(done) * size_t(channels_)],
                size_t(n) * size_t(channels_) * sizeof(int16_t));
    w += uint64_t(n);
    done += n;
  }
  written_.store(w, std::memory_order_release);
}

void MixAhead::mixLoop() {
  pthread_setname_np(pthread_self(), "morvane-mix");
  raiseSoundThreadPriority();
  auto wanted = [this] {
    if (generation_.load() % 2 == 1) return false;
    const uint64_t from = std::max(taken_.load(), streamStart_.load());
    return written_.load() - std::min(from, written_.load()) < uint64_t(aheadFrames_) &&
           space() >= uint64_t(blockFrames_);
  };
  while (!quit_.load()) {
    // The mixing thread sleeps until the device has taken sound from the ring (or a stream
    // starts): it wakes as often as the device reads, and not in between.
    const uint32_t seen = wakes_.load();
    if (quit_.load()) return;
    if (!wanted()) {
      wakes_.wait(seen);
      continue;
    }
    std::lock_guard<std::mutex> pulling(pullMutex_);
    if (pull_ && wanted()) mixInto(blockFrames_);
  }
}

void MixAhead::read(int16_t* out, int frames, uint64_t deviceFrame) {
  const uint64_t g = generation_.load(std::memory_order_acquire);
  int real = 0;
  if (g % 2 == 0) {
    if (g != deviceGeneration_) {
      // A new stream: skip what is left of the last one.
      deviceGeneration_ = g;
      taken_.store(streamStart_.load());
    }
    const uint64_t capacity = ring_.size() / size_t(channels_);
    uint64_t t = taken_.load(std::memory_order_relaxed);
    const uint64_t w = written_.load(std::memory_order_acquire);
    real = int(std::min<uint64_t>(uint64_t(frames), w - t));
    const uint64_t first = t;
    for (int done = 0; done < real;) {
      const uint64_t at = t % capacity;
      const int n = int(std::min<uint64_t>(uint64_t(real - done), capacity - at));
      std::memcpy(out + size_t(done) * size_t(channels_), &ring_[at * size_t(channels_)],
                  size_t(n) * size_t(channels_) * sizeof(int16_t));
      t += uint64_t(n);
      done += n;
    }
    taken_.store(t, std::memory_order_release);

    const uint64_t index = chunksWritten_.load(std::memory_order_relaxed);
    Chunk& c = chunks_[index % chunkCount];
    c.sequence.store(2 * index + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    c.generation.store(g, std::memory_order_relaxed);
    c.device.store(deviceFrame, std::memory_order_relaxed);
    c.stream.store(first - streamStart_.load(), std::memory_order_relaxed);
    c.real.store(real, std::memory_order_relaxed);
    c.frames.store(frames, std::memory_order_relaxed);
    c.sequence.store(2 * index + 2, std::memory_order_release);
    chunksWritten_.store(index + 1, std::memory_order_release);

    if (real < frames) {
      dropouts_.fetch_add(1);
      dropoutFrames_.fetch_add(uint64_t(frames - real));
    }
    if (w - t < uint64_t(aheadFrames_)) wakeMixer();
  }
  std::memset(out + size_t(real) * size_t(channels_), 0, size_t(frames - real) * size_t(channels_) * sizeof(int16_t));
}

bool MixAhead::copyChunk(uint64_t index, ChunkCopy& out) const {
  const Chunk& c = chunks_[index % chunkCount];
  const uint64_t before = c.sequence.load(std::memory_order_acquire);
  if (before != 2 * index + 2) return false;
  out.generation = c.generation.load(std::memory_order_relaxed);
  out.device = c.device.load(std::memory_order_relaxed);
  out.stream = c.stream.load(std::memory_order_relaxed);
  out.real = c.real.load(std::memory_order_relaxed);
  out.frames = c.frames.load(std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_acquire);
  return c.sequence.load(std::memory_order_relaxed) == before;
}

uint64_t MixAhead::streamFrameAt(uint64_t deviceFrame) {
  const uint64_t g = generation_.load();
  if (g % 2 == 1) return 0;
  const uint64_t count = chunksWritten_.load(std::memory_order_acquire);
  for (uint64_t i = count; i > 0 && count - i < chunkCount; --i) {
    ChunkCopy c;
    if (!copyChunk(i - 1, c) || c.generation != g) break;
    if (c.device <= deviceFrame) return c.stream + std::min<uint64_t>(deviceFrame - c.device, uint64_t(c.real));
  }
  return 0;
}

bool MixAhead::deviceFrameOf(uint64_t streamFrame, uint64_t& deviceFrame) {
  const uint64_t g = generation_.load();
  if (g % 2 == 1) return false;
  const uint64_t count = chunksWritten_.load(std::memory_order_acquire);
  for (uint64_t i = count; i > 0 && count - i < chunkCount; --i) {
    ChunkCopy c;
    if (!copyChunk(i - 1, c) || c.generation != g) return false;
    if (i == count && streamFrame >= c.stream + uint64_t(c.real)) {
      // Still in the ring: it follows the last read without a gap while the ring has sound.
      deviceFrame = c.device + uint64_t(c.frames) + (streamFrame - c.stream - uint64_t(c.real));
      return true;
    }
    if (streamFrame >= c.stream) {
      deviceFrame = c.device + (streamFrame - c.stream);
      return true;
    }
  }
  return false;
}

uint64_t MixAhead::streamFramesMixed() {
  std::lock_guard<std::mutex> pulling(pullMutex_);
  return pull_ ? written_.load() - streamStart_.load() : 0;
}

uint64_t MixAhead::readyFrames() {
  const uint64_t g = generation_.load(std::memory_order_acquire);
  if (g % 2 == 1) return UINT64_MAX;
  const uint64_t from = g != deviceGeneration_ ? streamStart_.load() : taken_.load(std::memory_order_relaxed);
  const uint64_t w = written_.load(std::memory_order_acquire);
  return w > from ? w - from : 0;
}
