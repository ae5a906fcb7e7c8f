// Changes written after a bar's name in `fill` and `mix`: transposition, a move to other
// channels, a delay and another instrument, alone and together, and the errors they can raise.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "tools/lib/score.h"

namespace {

using C = xm::Cell;
using Rows = std::vector<std::vector<C>>;

// A three-row bar over three channels: a note with an effect, a key-off, a note with a volume
// on the second channel. `use` is the line that lays it into the pattern (line 9).
std::string scoreWith(const std::string& use) {
  return "channels 3\n"
         "instrument 1 \"k\" kick length=0.05\n"
         "instrument 2 \"s\" snare length=0.05\n"
         "bar b 3\n"
         "C-4 01 F06\n"
         "===\n"
         "| D-4 01 v20\n"
         "end\n"
         "pattern p 3\n" +
         std::string(use.rfind("fill", 0) == 0 ? "" : "fill 3\n") + use +
         "\n"
         "end\n"
         "order p\n";
}

// Cells are note, instrument, volume column, effect type and effect parameter; C-4 is note 49, and
// a volume vNN is stored as 0x10 + NN.
const C kNote{49, 1, 0, 0x0F, 0x06};  // C-4 01 F06
const C kOff{xm::kNoteOff, 0, 0, 0, 0};
const C kSecond{51, 1, 0x10 + 20, 0, 0};  // D-4 01 v20
const C kEmpty{};

struct Changed {
  const char* what;
  const char* use;
  Rows rows;
};

// Each case gives the whole 3x3 pattern. Transposition moves both notes by the same step (49 and
// 51 become 51 and 53 for +2) and leaves the key-off as it is. d1 pushes the bar a row down, so
// its last row falls off the 3-row pattern. i02 changes only the cells that name an instrument.
const Changed kChanged[] = {
    {"as written", "mix 0 b", {{kNote, kEmpty, kEmpty}, {kOff, kEmpty, kEmpty}, {kEmpty, kSecond, kEmpty}}},
    {"a tone up",
     "mix 0 b +2",
     {{{51, 1, 0, 0x0F, 0x06}, kEmpty, kEmpty}, {kOff, kEmpty, kEmpty}, {kEmpty, {53, 1, 0x10 + 20, 0, 0}, kEmpty}}},
    {"an octave down",
     "fill 3 b -12",
     {{{37, 1, 0, 0x0F, 0x06}, kEmpty, kEmpty}, {kOff, kEmpty, kEmpty}, {kEmpty, {39, 1, 0x10 + 20, 0, 0}, kEmpty}}},
    {"one channel over", "mix 0 b >1", {{kEmpty, kNote, kEmpty}, {kEmpty, kOff, kEmpty}, {kEmpty, kEmpty, kSecond}}},
    {"a row late", "mix 0 b d1", {{kEmpty, kEmpty, kEmpty}, {kNote, kEmpty, kEmpty}, {kOff, kEmpty, kEmpty}}},
    {"another instrument",
     "mix 0 b i02",
     {{{49, 2, 0, 0x0F, 0x06}, kEmpty, kEmpty}, {kOff, kEmpty, kEmpty}, {kEmpty, {51, 2, 0x10 + 20, 0, 0}, kEmpty}}},
    {"an echo",
     "mix 0 b +2 >1 d1 i02",
     {{kEmpty, kEmpty, kEmpty}, {kEmpty, {51, 2, 0, 0x0F, 0x06}, kEmpty}, {kEmpty, kOff, kEmpty}}},
};

// Lets gtest print a case by its description rather than by its bytes.
void PrintTo(const Changed& c, std::ostream* os) { *os << c.what; }

// gtest test names may hold only letters, digits and underscores, so "a tone up" becomes
// "a_tone_up".
std::string testName(const char* what) {
  std::string name;
  for (char c : std::string(what)) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

class BarChange : public testing::TestWithParam<Changed> {};

TEST_P(BarChange, GivesTheRows) {
  const xm::Module m = score::parse(scoreWith(GetParam().use), "t.score");
  // Stops here so that patterns[0] below is never read out of range.
  ASSERT_EQ(m.patterns.size(), 1u);
  EXPECT_EQ(m.patterns[0].rows, GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(Cases, BarChange, testing::ValuesIn(kChanged),
                         [](const testing::TestParamInfo<Changed>& info) { return testName(info.param.what); });

struct Refused {
  const char* what;
  const char* use;
  const char* message;  // expected start of the error
};

// D-4 (51) raised by 60 passes octave 7, and C-4 (49) lowered by 50 goes below octave 0. >2 would
// put the second channel's cell in a fourth channel of three. A shift of 3 is refused on its own,
// since it is wider than the channel count minus one.
const Refused kRefused[] = {
    {"note past octave 7", "mix 0 b +60", "t.score:11: bar 'b' moved by +60 leaves octaves 0..7"},
    {"note below octave 0", "mix 0 b -50", "t.score:11: bar 'b' moved by -50 leaves octaves 0..7"},
    {"cell past the last channel", "mix 0 b >2", "t.score:11: bar 'b' moved by >2 runs past the last channel"},
    {"shift wider than the song", "mix 0 b >3", "t.score:11: channel shift 3 is outside 1..2"},
    {"unknown change", "mix 0 b x3", "t.score:11: 'x3' is not a change of a bar"},
    {"undefined instrument", "mix 0 b i03", "t.score:11: instrument 3 is not defined"},
};

void PrintTo(const Refused& c, std::ostream* os) { *os << c.what; }

class BarChangeRefused : public testing::TestWithParam<Refused> {};

TEST_P(BarChangeRefused, WithFileLineAndReason) {
  try {
    score::parse(scoreWith(GetParam().use), "t.score");
    FAIL() << "accepted: " << GetParam().use;
  } catch (const score::Error& e) {
    // rfind at position 0 is a prefix test, so only the start of the message has to match; any
    // other exception type fails the test as an error.
    EXPECT_EQ(std::string(e.what()).rfind(GetParam().message, 0), 0u) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BarChangeRefused, testing::ValuesIn(kRefused),
                         [](const testing::TestParamInfo<Refused>& info) { return testName(info.param.what); });

}  // namespace
