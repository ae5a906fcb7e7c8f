// Whole numbers from settings and command lines: digits only, and never above the limit, whatever
// the limit and however many digits (a single digit above a small limit included).
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/decimal.h"

namespace {

struct DecimalCase {
  const char* text;
  uint64_t max;
  bool accepted;
  uint64_t value;
};

TEST(Decimal, AcceptsDigitsUpToTheLimitAndNothingElse) {
  const DecimalCase cases[] = {
      {"8", 8, true, 8},
      {"9", 8, false, 0},
      {"09", 8, false, 0},
      {"08", 8, true, 8},
      {"0", 0, true, 0},
      {"1", 0, false, 0},
      {"70", 70, true, 70},
      {"71", 70, false, 0},
      {"7", 5, false, 0},
      {"48000", 48000, true, 48000},
      {"48001", 48000, false, 0},
      {"99999", 48000, false, 0},
      {"18446744073709551615", UINT64_MAX, true, UINT64_MAX},
      {"18446744073709551616", UINT64_MAX, false, 0},
      {"", 10, false, 0},
      {"+1", 10, false, 0},
      {" 1", 10, false, 0},
      {"1a", 10, false, 0},
      {"0x1", 10, false, 0},
  };
  for (const DecimalCase& c : cases) {
    uint64_t value = 12345;
    EXPECT_EQ(parseDecimal(c.text, c.max, value), c.accepted) << "\"" << c.text << "\" up to " << c.max;
    if (c.accepted) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

// Every digit and every limit below ten: the digit alone is accepted exactly when it is not above.
TEST(Decimal, EachSingleDigitAgainstEachSmallLimit) {
  for (uint64_t max = 0; max < 10; ++max) {
    for (char d = '0'; d <= '9'; ++d) {
      const char text[] = {d, '\0'};
      uint64_t value = 0;
      EXPECT_EQ(parseDecimal(text, max, value), uint64_t(d - '0') <= max) << d << " up to " << max;
    }
  }
}

}  // namespace
