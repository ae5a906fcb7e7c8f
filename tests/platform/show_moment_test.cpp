// Moments of the show as MORVANE_START and the capture's --from and --to take them: seconds with
// decimals or minutes and seconds, nothing else.
#include <gtest/gtest.h>

#include <string>

#include "platform/show_moment.h"

namespace {

TEST(ShowMoment, SecondsAndMinutesAndSecondsAreReadToTheNanosecond) {
  const struct {
    const char* text;
    int64_t ns;
  } cases[] = {
      {"190", 190'000'000'000},
      {"51.5", 51'500'000'000},
      {".5", 500'000'000},
      {"7.", 7'000'000'000},
      {"0", 0},
      {"1.0000000004", 1'000'000'000},
      {"1.0000000005", 1'000'000'001},
      {"3:10", 190'000'000'000},
      {"0:51.25", 51'250'000'000},
      {"12:00", 720'000'000'000},
      {"0:59.999", 59'999'000'000},
      {"1000000", 1'000'000'000'000'000},
  };
  for (const auto& c : cases) {
    int64_t ns = -1;
    EXPECT_TRUE(parseShowMoment(c.text, ns)) << c.text;
    EXPECT_EQ(ns, c.ns) << c.text;
  }
}

TEST(ShowMoment, AnythingElseIsRefused) {
  for (const char* text :
       {"",      ".",    "-1",  "+5", " 5",     "5 ",    "1e3",   "0x10",    "1,5",      "abc",  "3:5",
        "3:075", "3:60", ":30", "3:", "1:2:03", "3:10:", "1:-05", "1000001", "16667:00", "2.5.1"}) {
    int64_t ns = -1;
    EXPECT_FALSE(parseShowMoment(text, ns)) << '"' << text << '"';
  }
  int64_t ns = -1;
  EXPECT_FALSE(parseSeconds("3:10", ns)) << "plain seconds have no minutes";
}

}  // namespace
