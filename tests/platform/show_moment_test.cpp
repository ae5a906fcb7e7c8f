// Moments of the show as MORVANE_START and the capture's --from and --to take them: seconds with
// decimals, minutes and seconds, or a part's name, nothing else.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "platform/show_moment.h"
#include "platform/show_parts.h"

namespace {

// Each text must parse to exactly the nanoseconds listed. Digits past the ninth decimal round to
// the nearest nanosecond: "1.0000000004" gives 1'000'000'000 and "1.0000000005" gives
// 1'000'000'001. A point with digits on only one side is accepted, and 1000000 seconds is the
// largest plain value here, since "1000001" is refused below.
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
    // Starting at -1 means a parse that reports true but leaves ns unwritten is caught by the
    // EXPECT_EQ.
    int64_t ns = -1;
    EXPECT_TRUE(parseShowMoment(c.text, ns)) << c.text;
    EXPECT_EQ(ns, c.ns) << c.text;
  }
}

// Every part's name, in any case, is the moment the show enters it; the names are the table's.
TEST(ShowMoment, APartsNameIsTheMomentItStarts) {
  // For every table entry, the stored name, its all-upper form and its all-lower form must each
  // give startMs in nanoseconds, and findShowPart must return that very entry.
  for (const ShowPart& part : showParts()) {
    std::string upper = part.name, lower = part.name;
    for (char& c : upper) c = char(std::toupper(c));
    for (char& c : lower) c = char(std::tolower(c));
    for (const std::string& text : {std::string(part.name), upper, lower}) {
      int64_t ns = -1;
      EXPECT_TRUE(parseShowMoment(text, ns)) << text;
      EXPECT_EQ(ns, part.startMs * 1'000'000) << text;
      EXPECT_EQ(findShowPart(text), &part) << text;
    }
  }
  // These literal starts are checked apart from the table, so a changed start or renamed part
  // shows up here.
  const struct {
    const char* text;
    int64_t ms;
  } known[] = {{"intro", 1000}, {"Torus", 51328}, {"TINT BOX", 84928}, {"cut-outs", 112771}, {"closing", 190642}};
  for (const auto& k : known) {
    int64_t ns = -1;
    EXPECT_TRUE(parseShowMoment(k.text, ns)) << k.text;
    EXPECT_EQ(ns, k.ms * 1'000'000) << k.text;
  }
  // The list is the table's names in lower case, in table order, joined by comma and space.
  EXPECT_EQ(showPartNames(),
            "intro, opening, torus, tint box, points, cut-outs, bump light, bands, dissolve, scroller, closing");
}

// Refused are signs, surrounding spaces, exponents, hex, comma decimals, and seconds after a colon
// that are not two digits or reach 60. So are empty fields, a second colon, more than 1000000
// seconds ("16667:00" is 1000020), and names misspelled or with other spacing or separators.
TEST(ShowMoment, AnythingElseIsRefused) {
  for (const char* text :
       {"",      ".",     "-1",     "+5",     " 5",      "5 ",       "1e3",       "0x10",     "1,5",     "abc",
        "3:5",   "3:075", "3:60",   ":30",    "3:",      "1:2:03",   "3:10:",     "1:-05",    "1000001", "16667:00",
        "2.5.1", "tours", "torus ", " torus", "tintbox", "tint_box", "tint  box", "cut outs", "intro1",  "Ïntro"}) {
    int64_t ns = -1;
    EXPECT_FALSE(parseShowMoment(text, ns)) << '"' << text << '"';
  }
  // parseSeconds is the plain-seconds reader, so the minutes form is refused by it even though
  // parseShowMoment takes it.
  int64_t ns = -1;
  EXPECT_FALSE(parseSeconds("3:10", ns)) << "plain seconds have no minutes";
}

}  // namespace
