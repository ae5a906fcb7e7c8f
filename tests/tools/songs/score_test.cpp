// The score compiler: what a small score becomes, and the file:line errors of broken ones.
#include "tools/lib/score.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// Two channels; a bar filled, overlaid and mixed; the order with a repeat.
constexpr const char* kScore = R"(# a comment
song "tiny"   # trailing comment
speed 3
bpm 150
channels 2
restart 1
instrument 1 "kick" kick length=0.1 volume=50 pan=100
instrument 2 "bass" bass level=0.5 bits=8 env=0:64,4:32 sustain=1 fadeout=300

bar two 2
C-4 01 | C#3 02 v40 F06
...
end

bar top 2
| E-5
| ===
end

pattern a 5
fill 5 two
at 1, 3-4: | ... .. v12 E50
mix 2 top
end
pattern b
fill 3
end
order a b*2
)";

// `fill 5 two` repeats the 2-row bar as rows 0-1, 2-3 and 4. The overlay on rows 1, 3 and 4 sets
// only volume and effect in channel 2. `mix 2 top` lays E-5 (65) on row 2 and a key-off on row 3,
// both in channel 2. Pattern b takes its row count from its fill, and `b*2` plays it twice.
TEST(Score, CompilesBarsFillsOverlaysAndOrders) {
  const xm::Module m = score::parse(kScore, "tiny.score");
  EXPECT_EQ(m.name, "tiny");
  EXPECT_EQ(m.speed, 3);
  EXPECT_EQ(m.bpm, 150);
  EXPECT_EQ(m.channels, 2);
  EXPECT_EQ(m.restart, 1);
  EXPECT_EQ(m.orders, (std::vector<std::uint8_t>{0, 1, 1}));
  ASSERT_EQ(m.patterns.size(), 2u);
  ASSERT_EQ(m.patterns[0].rows.size(), 5u);
  EXPECT_EQ(m.patterns[1].rows.size(), 3u);

  using C = xm::Cell;
  const auto& p = m.patterns[0].rows;
  EXPECT_EQ(p[0][0], (C{49, 1, 0, 0, 0}));
  // C#3 is 38: C-4 (49) less an octave, plus one.
  EXPECT_EQ(p[0][1], (C{38, 2, 0x10 + 40, 0x0F, 0x06}));
  EXPECT_EQ(p[1][1], (C{0, 0, 0x10 + 12, 0x0E, 0x50}));   // overlaid on an empty row
  EXPECT_EQ(p[2][0], (C{49, 1, 0, 0, 0}));                // the bar again
  // The mixed cell brings only a note, so the bar's instrument, volume and effect stay.
  EXPECT_EQ(p[2][1], (C{65, 2, 0x10 + 40, 0x0F, 0x06}));  // mixed note over the bar's cell
  // The overlay came first and the mix then wrote the key-off over it, keeping the overlay's
  // volume and effect; the empty bar row gave no instrument.
  EXPECT_EQ(p[3][1], (C{xm::kNoteOff, 0, 0x10 + 12, 0x0E, 0x50}));
  EXPECT_EQ(p[4][1], (C{38, 2, 0x10 + 12, 0x0E, 0x50}));  // overlay keeps note and instrument

  ASSERT_EQ(m.instruments.size(), 2u);
  const xm::Sample& kick = m.instruments[0].samples.at(0);
  EXPECT_EQ(kick.volume, 50);
  EXPECT_EQ(kick.panning, 100);
  EXPECT_EQ(kick.bits, 16);
  // With no bits= given, the kick comes out 16-bit.
  EXPECT_EQ(kick.data.size(), 4410u);
  EXPECT_EQ(kick.loop, xm::LoopType::None);
  const xm::Instrument& bass = m.instruments[1];
  EXPECT_EQ(bass.samples.at(0).bits, 8);
  // The score sets no loop for the bass, yet its sample loops forward.
  EXPECT_EQ(bass.samples.at(0).loop, xm::LoopType::Forward);
  EXPECT_EQ(bass.volumeEnvelope.points.size(), 2u);
  EXPECT_EQ(bass.volumeEnvelope.sustainPoint, 1);
  EXPECT_EQ(bass.fadeout, 300);
}

struct Broken {
  const char* what;
  std::string text;
  const char* message;  // expected start of the error, "file:line: ..."
};

const std::string kHead = "channels 2\ninstrument 1 \"k\" kick\n";  // lines 1-2
const std::string kTail = "order p\n";

const Broken kBroken[] = {
    {"unknown statement", "tempo 5\n", "t.score:1: unknown statement 'tempo'"},
    {"speed out of range", "speed 40\n", "t.score:1: speed 40 is outside 1..31"},
    {"unquoted name", "song tiny\n", "t.score:1: the song name must be quoted"},
    {"pattern before channels", "pattern p 1\n...\nend\n", "t.score:1: 'channels' must be given"},
    {"bad note", kHead + "pattern p 1\nH-4 01\nend\n" + kTail, "t.score:4: channel 1: cannot read 'H-4'"},
    {"E sharp", kHead + "pattern p 1\nE#4\nend\n" + kTail, "t.score:4: channel 1: cannot read 'E#4'"},
    {"fields out of order", kHead + "pattern p 1\n01 C-4\nend\n" + kTail,
     "t.score:4: channel 1: the note 'C-4' comes after the instrument"},
    {"volume too high", kHead + "pattern p 1\nC-4 01 v65\nend\n" + kTail,
     "t.score:4: channel 1: volume 65 is outside 0..64"},
    {"too many cells", kHead + "pattern p 1\n... | ... | ...\nend\n" + kTail,
     "t.score:4: row has 3 cells, the song has 2 channels"},
    {"row count differs", kHead + "pattern p 4\nfill 3\nend\n" + kTail,
     "t.score:3: pattern 'p' has 3 rows but its header says 4"},
    {"overlay past the rows", kHead + "pattern p\nfill 2\nat 2: C-4\nend\n" + kTail,
     "t.score:5: row 2 is not there yet"},
    {"unknown bar", kHead + "pattern p\nfill 2 groove\nend\n" + kTail, "t.score:4: unknown bar 'groove'"},
    {"missing end", kHead + "pattern p\nfill 2\n" + kTail,
     "t.score:5: 'order' inside pattern 'p' (opened on line 3); is an 'end' missing?"},
    {"missing end at the end", kHead + "pattern p\nfill 2\n", "t.score:3: pattern 'p' has no 'end'"},
    {"unknown pattern in order", kHead + "pattern p\nfill 2\nend\norder p q\n",
     "t.score:6: order names unknown pattern 'q'"},
    {"undefined instrument", kHead + "pattern p\n... | C-4 02\nend\n" + kTail,
     "t.score:4: instrument 2 is not defined"},
    {"instrument gap", "channels 1\ninstrument 2 \"k\" kick\npattern p\n...\nend\n" + kTail,
     "t.score:2: instrument 1 is missing"},
    {"unknown recipe", "instrument 1 \"x\" flute\n", "t.score:1: unknown synth recipe 'flute'"},
    {"unknown recipe parameter", "instrument 1 \"x\" kick pich=100\n",
     "t.score:1: unknown parameter 'pich' for kick (known: pitch"},
    {"recipe parameter out of range", "instrument 1 \"x\" kick level=1.5\n", "t.score:1: kick level=1.5"},
    {"envelope point", "instrument 1 \"x\" kick env=0:64,10\n", "t.score:1: envelope point '10'"},
    {"restart past the end", "restart 1\n" + kHead + "pattern p\n...\nend\n" + kTail,
     "t.score:1: restart 1 is past the last order (0)"},
    {"no order", kHead + "pattern p\n...\nend\n", "t.score: no 'order' given"},
};

void PrintTo(const Broken& c, std::ostream* os) { *os << c.what; }

class ScoreRefuses : public testing::TestWithParam<Broken> {};

TEST_P(ScoreRefuses, WithFileLineAndReason) {
  try {
    score::parse(GetParam().text, "t.score");
    FAIL() << "accepted: " << GetParam().what;
  } catch (const score::Error& e) {
    // Prefix test: rfind from position 0 finds the message only at the very start.
    EXPECT_EQ(std::string(e.what()).rfind(GetParam().message, 0), 0u) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ScoreRefuses, testing::ValuesIn(kBroken),
                         [](const testing::TestParamInfo<Broken>& info) {
                           // Makes each description a valid gtest name by turning everything but
                           // letters and digits into underscores.
                           std::string name;
                           for (char c : std::string(info.param.what))
                             name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                           return name;
                         });

TEST(Score, MissingFileIsNamed) {
  // The message is checked inside, then the error is thrown again so EXPECT_THROW still sees a
  // score::Error; without the rethrow, it would report that nothing was thrown.
  EXPECT_THROW(
      {
        try {
          score::load("/nonexistent/x.score");
        } catch (const score::Error& e) {
          EXPECT_STREQ(e.what(), "/nonexistent/x.score: cannot open");
          throw;
        }
      },
      score::Error);
}

}  // namespace
