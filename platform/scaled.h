// Exact scaling of times and counts, a * b / c, as 128-bit arithmetic gives it, without the 128-bit
// division where the product fits in 64 bits. The machine converts between nanoseconds, timer
// ticks, refreshes and sample frames at every contact of the show with a port; a 128-bit division
// is a library call, and in WebAssembly a slow loop, while the products stay within 64 bits for the
// first two hours of any run.
#pragma once

#include <cstdint>

// a * b / c, the quotient truncated toward zero; c > 0.
inline int64_t scaledDown(int64_t a, int64_t b, int64_t c) {
  int64_t product;
  if (!__builtin_mul_overflow(a, b, &product)) return product / c;
  return int64_t(__int128(a) * b / c);
}

// (a * b + c - 1) / c: for a, b >= 0 the quotient rounded up; c > 0.
inline int64_t scaledUp(int64_t a, int64_t b, int64_t c) {
  int64_t product, sum;
  if (!__builtin_mul_overflow(a, b, &product) && !__builtin_add_overflow(product, c - 1, &sum)) return sum / c;
  return int64_t((__int128(a) * b + c - 1) / c);
}
