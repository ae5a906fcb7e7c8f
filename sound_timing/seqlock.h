// Values that one thread publishes without ever waiting (a sound device's or server's thread,
// which must not be held up by a reader that was preempted) and that readers copy consistently.
// The values are atomics of their owner's, stored and loaded relaxed inside write() and read();
// the sequence orders them. It is odd while a write is under way, so a reader that finds it odd,
// or finds that it changed while it copied, copies again.
#pragma once

#include <atomic>
#include <cstdint>

class Seqlock {
 public:
  // The writing thread (only one): `store` stores the values.
  template <typename Store>
  void write(Store store) {
    const uint64_t s = sequence_.load(std::memory_order_relaxed);
    sequence_.store(s + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    store();
    sequence_.store(s + 2, std::memory_order_release);
  }

  // Any thread: `load` copies the values out, as often as needed until the copy is consistent.
  // False, with nothing copied, before the first write.
  template <typename Load>
  bool read(Load load) const {
    for (;;) {
      const uint64_t before = sequence_.load(std::memory_order_acquire);
      if (before == 0) return false;
      if (before % 2 == 1) continue;
      load();
      std::atomic_thread_fence(std::memory_order_acquire);
      if (sequence_.load(std::memory_order_relaxed) == before) return true;
    }
  }

 private:
  std::atomic<uint64_t> sequence_{0};  // 0 before the first write
};
