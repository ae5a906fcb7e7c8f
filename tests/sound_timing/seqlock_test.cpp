// The seqlock behind the playheads: a reader gets nothing before the first write, and a reader
// running beside a writer that never waits only ever copies whole writes, in the order written.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "sound_timing/seqlock.h"

namespace {

// Three values written as one, each derived from the write's number, so a copy mixing two writes
// shows.
struct Published {
  Seqlock seqlock;
  std::atomic<uint64_t> number{0}, inverse{0}, tripled{0};

  void write(uint64_t n) {
    seqlock.write([&] {
      number.store(n, std::memory_order_relaxed);
      inverse.store(~n, std::memory_order_relaxed);
      tripled.store(3 * n, std::memory_order_relaxed);
    });
  }
};

struct Copy {
  uint64_t number = 0, inverse = 0, tripled = 0;
};

TEST(Seqlock, AReaderGetsNothingBeforeTheFirstWriteAndTheLastWriteAfterIt) {
  Published p;
  int loads = 0;
  Copy c;
  EXPECT_FALSE(p.seqlock.read([&] { ++loads; }));
  EXPECT_EQ(loads, 0);
  for (uint64_t n : {uint64_t(0), uint64_t(7), uint64_t(5)}) {
    p.write(n);
    ASSERT_TRUE(p.seqlock.read([&] {
      c.number = p.number.load(std::memory_order_relaxed);
      c.tripled = p.tripled.load(std::memory_order_relaxed);
    }));
    EXPECT_EQ(c.number, n);
    EXPECT_EQ(c.tripled, 3 * n);
  }
}

TEST(Seqlock, AReaderBesideAWriterOnlyCopiesWholeWritesInTheOrderWritten) {
  // The reader copies over and over; the writer writes the next value once the reader has seen
  // the last, so writes fall amid copies however the threads are scheduled, and the reader is
  // never kept from a copy for long (a writer writing without pause could hold it off at will).
  constexpr uint64_t writes = 100'000;
  Published p;
  p.write(0);
  std::atomic<uint64_t> seen{0};
  std::thread writer([&] {
    for (uint64_t n = 1; n <= writes; ++n) {
      while (seen.load(std::memory_order_acquire) < n - 1) std::this_thread::yield();
      p.write(n);
    }
  });
  uint64_t torn = 0, back = 0, copies = 0;
  for (uint64_t last = 0; last < writes;) {
    Copy c;
    const bool read = p.seqlock.read([&] {
      c.number = p.number.load(std::memory_order_relaxed);
      c.inverse = p.inverse.load(std::memory_order_relaxed);
      c.tripled = p.tripled.load(std::memory_order_relaxed);
    });
    if (!read) {
      ADD_FAILURE() << "nothing to copy after a write";
      seen = writes;  // lets the writer finish
      break;
    }
    ++copies;
    if (c.inverse != ~c.number || c.tripled != 3 * c.number) ++torn;
    if (c.number < last) ++back;
    if (c.number > last) {
      last = c.number;
      seen.store(last, std::memory_order_release);
    } else {
      std::this_thread::yield();  // lets the writer on where the two share a processor
    }
  }
  writer.join();
  EXPECT_EQ(torn, 0u) << "of " << copies << " copies";
  EXPECT_EQ(back, 0u) << "of " << copies << " copies";
}

}  // namespace
