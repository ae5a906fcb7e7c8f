// Eight pixels in one 64-bit word, each byte its own lane: the tests, selects and sums that the
// per-pixel loops over whole pictures need, done for eight pixels at once with no carry from one
// lane into the next. WebAssembly (the page) has no byte vectors; there a loop over single bytes,
// or over a local block of them, runs byte by byte and costs ten times as much. Native compilers
// do about as well with these words as with their own vectors.
#pragma once

#include <cstdint>
#include <cstring>

inline uint64_t loadLanes(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

inline void storeLanes(uint8_t* p, uint64_t v) { std::memcpy(p, &v, 8); }

// The byte b in every lane.
constexpr uint64_t everyLane(uint8_t b) { return 0x0101010101010101u * b; }

// 0xFF in each lane of x that is not zero, 0 in the others. A lane's low seven bits plus 0x7F
// reach its top bit exactly when one of them is set, and never carry beyond it.
inline uint64_t nonZeroLanes(uint64_t x) {
  const uint64_t top = (((x & everyLane(0x7F)) + everyLane(0x7F)) | x) & everyLane(0x80);
  return (top >> 7) * 0xFF;
}

// The lanes of a where mask has 0xFF, those of b where it has 0.
inline uint64_t selectLanes(uint64_t mask, uint64_t a, uint64_t b) { return (a & mask) | (b & ~mask); }

// Each lane the sum of a's and b's, modulo 256: the low seven bits added, the top bit by parity.
inline uint64_t addLanes(uint64_t a, uint64_t b) {
  return ((a & everyLane(0x7F)) + (b & everyLane(0x7F))) ^ ((a ^ b) & everyLane(0x80));
}

// Each lane the quarter of the sum of a's, b's, c's and d's, remainder dropped: the sum of their
// quarters (top six bits, at most 252) plus a quarter of the sum of their remainders (low two
// bits, at most 12).
inline uint64_t quarterOfSumLanes(uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
  constexpr uint64_t low2 = everyLane(0x03), high6 = everyLane(0x3F);
  const uint64_t quarters = ((a >> 2) & high6) + ((b >> 2) & high6) + ((c >> 2) & high6) + ((d >> 2) & high6);
  const uint64_t remainders = (a & low2) + (b & low2) + (c & low2) + (d & low2);
  return quarters + ((remainders >> 2) & low2);
}
