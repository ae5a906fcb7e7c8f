// The songs strike where the show's pictures change: a drum hit on the row of each picture cue
// that lands within an order, nothing struck between the rows of the torus's strobe, and the
// intro's ramps and fade over before the order whose downbeat brings the first picture.
#include <gtest/gtest.h>

#include <string>

#include "tools/lib/score.h"

namespace {

xm::Module song(const std::string& name) {
  return score::load(std::string(MORVANE_SOURCE_DIR) + "/data/songs/" + name + ".score");
}

const xm::Pattern& patternAt(const xm::Module& m, int order) { return m.patterns.at(m.orders.at(size_t(order))); }

// A note on one of `instruments` in the row.
bool strikes(const xm::Module& m, int order, int row, std::initializer_list<int> instruments) {
  for (const xm::Cell& cell : patternAt(m, order).rows.at(size_t(row))) {
    if (cell.note == 0 || cell.note > 96) continue;
    for (int i : instruments) {
      if (cell.instrument == i) return true;
    }
  }
  return false;
}

// Any note at all in the row.
bool anyNote(const xm::Module& m, int order, int row) {
  for (const xm::Cell& cell : patternAt(m, order).rows.at(size_t(row))) {
    if (cell.note != 0 && cell.note <= 96) return true;
  }
  return false;
}

constexpr int kick = 1, crash = 4;  // in both songs

TEST(SongCues, AHitUnderEveryPictureThatLandsInsideAnOrder) {
  const struct {
    const char* song;
    int order, row;
    const char* picture;
  } cues[] = {
      {"intro", 4, 0, "the sunset picture"},
      {"intro", 6, 0, "the intro's last picture"},
      {"main", 24, 50, "the dissolve's first step, 5 s into order 24"},
      {"main", 28, 57, "the closing image, where the scroller's 1200 frames end"},
  };
  for (const auto& cue : cues) {
    const xm::Module m = song(cue.song);
    EXPECT_TRUE(strikes(m, cue.order, cue.row, {kick})) << cue.picture;
    EXPECT_TRUE(strikes(m, cue.order, cue.row, {crash})) << cue.picture;
  }
}

TEST(SongCues, TheTorusStrobeRollsOnItsOwnRowsOnly) {
  // The screen strobes on songRow 2, 4 .. 24 of order 9: pattern rows 1, 3 .. 23.
  const xm::Module m = song("main");
  for (int row = 0; row <= 23; ++row) {
    if (row % 2 == 1) {
      EXPECT_TRUE(strikes(m, 9, row, {2})) << "no snare on strobe row " << row;
    } else {
      EXPECT_FALSE(anyNote(m, 9, row)) << "a note between the strobes, on row " << row;
    }
  }
}

TEST(SongCues, TheIntrosRampsAndFadeEndBeforeItsDownbeat) {
  // Order 2 starts the ramps: 32 steps of 200 ms, 33 of 100 ms, then a fade of 64 retraces.
  const double ramps = 32 * 0.2 + 33 * 0.1 + 64 / 70.0;
  const xm::Module m = song("intro");
  const double row = m.speed * 2.5 / m.bpm;
  const double orders2and3 = double(patternAt(m, 2).rows.size() + patternAt(m, 3).rows.size()) * row;
  EXPECT_GT(orders2and3, ramps + 0.02);
}

}  // namespace
