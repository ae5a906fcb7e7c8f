// The 64-bit shortcut of the machine's time scaling gives what 128-bit arithmetic gives, on both
// sides of the point where the product stops fitting in 64 bits, for negative times as well.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "platform/scaled.h"

namespace {

constexpr int64_t maxI64 = std::numeric_limits<int64_t>::max();
constexpr int64_t minI64 = std::numeric_limits<int64_t>::min();

TEST(Scaled, EqualsTheQuotientsOf128BitArithmetic) {
  const struct {
    int64_t a, b, c;
  } cases[] = {
      {0, 70, 1'000'000'000},
      {14'285'714, 70, 1'000'000'000},  // just before refresh 1
      {14'285'715, 70, 1'000'000'000},  // refresh 1
      {-1, 70, 1'000'000'000},          // before the machine's start: truncated toward zero
      {-14'285'715, 70, 1'000'000'000},
      {3'640, 65536LL * 1'000'000'000, 1'193'182},  // the timer's tick at its slowest reload
      {maxI64 / 70, 70, 1'000'000'000},             // the last product that fits
      {maxI64 / 70 + 1, 70, 1'000'000'000},         // the first that does not
      {minI64 / 70, 70, 1'000'000'000},
      {minI64 / 70 - 1, 70, 1'000'000'000},
      {maxI64, maxI64, maxI64},
      {minI64, 1, 1},
      {48'000, 1'000'000'000, 44'100},
      {maxI64 / 1'000'000'000, 1'000'000'000, 48'000},
      {maxI64 / 1'000'000'000 + 1, 1'000'000'000, 48'000},
  };
  for (const auto& c : cases) {
    const __int128 product = __int128(c.a) * c.b;
    EXPECT_EQ(scaledDown(c.a, c.b, c.c), int64_t(product / c.c)) << c.a << " * " << c.b << " / " << c.c;
    if (c.a >= 0 && c.b >= 0) {
      EXPECT_EQ(scaledUp(c.a, c.b, c.c), int64_t((product + c.c - 1) / c.c)) << c.a << " * " << c.b << " / " << c.c;
    }
  }
}

// Rounding up where the product fits but adding the divisor's remainder does not.
TEST(Scaled, RoundsUpWhereOnlyTheSumOverflows) {
  const int64_t c = 1'000'000'000;
  const int64_t a = maxI64 - 5;
  EXPECT_EQ(scaledUp(a, 1, c), int64_t((__int128(a) + c - 1) / c));
}

}  // namespace
