// The dot torus: the glow blur, frames fed back through it, the mask stamps and palette ramps by
// song order and row, the strobe, the exit at row 25 of order 9 and the closing flashes, and an
// entry at order 10 or later. Each stage starts from the state the opening leaves: black screen,
// magenta ramp in entries 0..62, two 0/255 masks in workBuffer3 and workBuffer4, angles at 0.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "gfx/objects3d.h"
#include "gfx/screen.h"
#include "part_stage.h"
#include "parts/dot_torus_frame.h"
#include "parts/parts.h"
#include "stage/globals.h"
#include "support/show_fixture.h"

namespace {

using Picture = std::vector<uint8_t>;

// The colour of palette entry k above the ramp, as the opening's picture palette would hold it.
std::array<uint8_t, 3> upperEntry(int k) { return {uint8_t(k & 63), uint8_t((k * 3) & 63), uint8_t((k * 5) & 63)}; }

// A torus part on a stage set up as the opening leaves it, recording every scan-out.
struct TorusStage {
  explicit TorusStage(const std::string& name) : stage(emptyFolder(name)) {
    stage.pc().addObserver(&recorder);
    angleX = angleY = angleZ = 0.0f;
    // About one byte in four 255: a piece from the wrong place or the wrong mask shows.
    std::mt19937 rng(1234);
    for (Picture* m : {&mask3, &mask4}) {
      m->resize(64000);
      for (uint8_t& b : *m) b = (rng() & 3) == 0 ? 255 : 0;
    }
    std::memcpy(workBuffer3, mask3.data(), 64000);
    std::memcpy(workBuffer4, mask4.data(), 64000);
    for (int k = 0; k < 256; ++k) {
      const auto c = upperEntry(k);
      if (k <= 62) {
        setPaletteEntry(uint8_t(k), uint8_t(k), 0, uint8_t(k));
      } else {
        setPaletteEntry(uint8_t(k), c[0], c[1], c[2]);
      }
    }
  }
  int run() { return stage.run(dotTorusPart); }

  ScanoutRecorder recorder;
  ShowStage stage;
  Picture mask3, mask4;
};

// Positions held `msEach` each from time 0 on, then order 10.
std::vector<ScriptedRow> holdPositions(const std::vector<std::pair<uint16_t, uint16_t>>& positions, int64_t msEach) {
  std::vector<ScriptedRow> rows;
  int64_t t = 0;
  for (auto [order, row] : positions) {
    rows.push_back({t, order, row});
    t += msEach;
  }
  rows.push_back({t, 10, 1});
  return rows;
}

TEST(GlowBlur, ALoneDotBecomesACrossAndFadesOutward) {
  Picture dot(64000, 0), first(64000, 0), second(64000, 0);
  const int centre = 100 * 320 + 160;
  dot[centre] = 62;
  blurGlow(first.data(), dot.data());
  for (int d : {-320, 320, -1, 1}) EXPECT_EQ(first[centre + d], 15) << d;
  EXPECT_EQ(first[centre], 0);
  int lit = 0;
  for (uint8_t p : first) lit += p != 0;
  EXPECT_EQ(lit, 4);

  blurGlow(second.data(), first.data());
  EXPECT_EQ(second[centre], 15);
  for (int d : {-321, -319, 319, 321}) EXPECT_EQ(second[centre + d], 7) << d;
  for (int d : {-640, 640, -2, 2}) EXPECT_EQ(second[centre + d], 3) << d;
  for (int d : {-320, 320, -1, 1}) EXPECT_EQ(second[centre + d], 0) << d;
}

TEST(GlowBlur, KeepsFullGlowAndNeverWritesTheBorder) {
  Picture full(64000, 62), out(64000, 77);
  blurGlow(out.data(), full.data());
  for (int r = 0; r < 200; ++r) {
    for (int c = 0; c < 320; ++c) {
      const bool border = r == 0 || r == 199 || c == 0 || c == 319;
      ASSERT_EQ(out[r * 320 + c], border ? 77 : 62) << r << "," << c;
    }
  }
}

// Bytes of every value, so that no sum or remainder of one pixel reaches its neighbour's.
TEST(GlowBlur, IsTheQuarterOfTheFourNeighboursSumForEveryByteValue) {
  Picture src(64000), out(64000, 0);
  uint32_t seed = 12345;
  for (uint8_t& p : src) {
    seed = seed * 1103515245u + 12345u;
    p = uint8_t(seed >> 24);
  }
  for (int c = 0; c < 320; ++c) src[320 + c] = 255;  // a row at the top of the range
  blurGlow(out.data(), src.data());
  for (int r = 1; r <= 198; ++r) {
    for (int c = 1; c <= 318; ++c) {
      const int i = r * 320 + c;
      ASSERT_EQ(out[i], (src[i - 320] + src[i + 1] + src[i + 320] + src[i - 1]) / 4) << r << "," << c;
    }
  }
}

TEST(DotTorus, ShownFramesAreTheBlurOfTheDotsFedBack) {
  TorusStage t("torus_feedback");
  t.stage.script(holdPositions({{7, 10}}, 60));
  EXPECT_EQ(t.run(), -1);

  std::vector<const Scanout*> frames;
  for (const Scanout& s : t.recorder.scanouts) {
    if (allPixels(s, 0) || (!frames.empty() && frames.back()->pixels == s.pixels)) continue;
    frames.push_back(&s);
  }
  ASSERT_GE(frames.size(), 2u);

  // The same two frames worked out afresh from angle 0.
  angleX = angleY = angleZ = 0.0f;
  Picture glow(64000, 0), blurred(64000, 0);
  for (const Scanout* shown : {frames[0], frames[1]}) {
    rotateObject(torusPoints, torusVertexCount, 0.9f, 1.2f, 0.7f);
    drawDots(0, torusVertexCount, 62, glow.data());
    blurGlow(blurred.data(), glow.data());
    glow = blurred;
    EXPECT_TRUE(std::equal(blurred.begin(), blurred.end(), shown->pixels.begin()));
  }
}

struct MaskPiece {
  int mask;  // 3 or 4: workBuffer3 or workBuffer4
  int dstX, dstY, srcX, srcY, lastCol, lastRow;
};

struct StampCase {
  std::vector<std::pair<uint16_t, uint16_t>> positions;  // the last one is looked at
  std::vector<MaskPiece> pieces;
  std::array<int, 3> hue;  // ramp entry k is k times these
};

TEST(DotTorus, StampsAndRampFollowOrderAndRow) {
  const std::vector<MaskPiece> order5Early = {{3, 10, 10, 0, 0, 165, 41}, {4, 50, 55, 0, 0, 114, 25}};
  const std::vector<MaskPiece> order5Late = {{3, 20, 30, 0, 44, 202, 39}, {4, 60, 75, 0, 57, 214, 34}};
  const std::vector<MaskPiece> order6Early = {{3, 0, 40, 0, 87, 132, 50},
                                              {4, 40, 100, 0, 0, 114, 25},
                                              {4, 80, 130, 0, 133, 120, 26},
                                              {4, 100, 160, 0, 57, 214, 34}};
  const std::vector<MaskPiece> order6Late = {{3, 0, 80, 0, 143, 319, 46}, {4, 80, 130, 0, 133, 120, 26}};
  const std::array<int, 3> magenta{1, 0, 1}, red{1, 0, 0}, green{0, 1, 0}, yellow{1, 1, 0}, grey{1, 1, 1};
  const StampCase cases[] = {
      {{{4, 10}}, {}, magenta},      {{{5, 0}}, {}, magenta},         {{{5, 1}}, order5Early, red},
      {{{5, 31}}, order5Early, red}, {{{5, 32}}, order5Late, green},  {{{5, 62}}, order5Late, green},
      {{{5, 63}}, {}, magenta},      {{{6, 1}}, order6Early, yellow}, {{{6, 31}}, order6Early, yellow},
      {{{6, 32}}, order6Late, grey}, {{{6, 62}}, order6Late, grey},   {{{6, 63}}, {}, magenta},
      {{{8, 10}}, {}, magenta},      {{{6, 40}, {7, 5}}, {}, grey},   {{{5, 10}, {6, 0}}, {}, red},
  };
  constexpr int64_t msEach = 80;
  for (const StampCase& c : cases) {
    const auto [order, row] = c.positions.back();
    SCOPED_TRACE(testing::Message() << "order " << order << " row " << row);
    TorusStage t("torus_stamps");
    t.stage.script(holdPositions(c.positions, msEach));
    EXPECT_EQ(t.run(), -1);

    // A frame composed well inside the last position.
    const int64_t from = msToNs(double(msEach) * double(c.positions.size() - 1) + 40);
    const Scanout* frame = nullptr;
    for (const Scanout& s : t.recorder.scanouts) {
      if (s.timeNs >= from && !allPixels(s, 0)) {
        frame = &s;
        break;
      }
    }
    ASSERT_NE(frame, nullptr);
    ASSERT_LT(frame->timeNs, msToNs(double(msEach) * double(c.positions.size())));

    // The glow stays below 63, so exactly the stamped mask pixels are 255.
    std::vector<bool> stamped(64000, false);
    for (const MaskPiece& p : c.pieces) {
      const Picture& mask = p.mask == 3 ? t.mask3 : t.mask4;
      for (int r = 0; r <= p.lastRow; ++r) {
        for (int col = 0; col <= p.lastCol; ++col) {
          const int x = p.dstX + col, y = p.dstY + r;
          if (x < 320 && y < 200 && mask[(p.srcY + r) * 320 + p.srcX + col] == 255) stamped[y * 320 + x] = true;
        }
      }
    }
    int wrong = 0;
    for (int i = 0; i < 64000; ++i)
      wrong += (frame->pixels[i] == 255) != stamped[i] || (frame->pixels[i] > 62 && frame->pixels[i] != 255);
    EXPECT_EQ(wrong, 0);

    for (int k = 0; k < 256; ++k) {
      const std::array<uint8_t, 3> want = k <= 62 ? std::array<uint8_t, 3>{uint8_t(k * c.hue[0]), uint8_t(k * c.hue[1]),
                                                                           uint8_t(k * c.hue[2])}
                                                  : upperEntry(k);
      const std::array<uint8_t, 3> got{frame->palette[3 * k], frame->palette[3 * k + 1], frame->palette[3 * k + 2]};
      ASSERT_EQ(got, want) << "entry " << k;
    }
  }
}

TEST(DotTorus, OrderNineStrobesThenEndsDarkWithFourFlashes) {
  TorusStage t("torus_order9");
  // Order 8 for 100 ms, then order 9 row r from 100 r ms on, order 10 after row 64.
  std::vector<ScriptedRow> rows{{0, 8, 60}};
  for (int r = 1; r <= 64; ++r) rows.push_back({100 * r, 9, uint16_t(r)});
  rows.push_back({6500, 10, 1});
  t.stage.script(rows);
  EXPECT_EQ(t.run(), -1);

  const auto saved = interleaved(savedPalette);
  auto isFlashRow = [](int r) { return r == 48 || r == 52 || r == 56 || r == 60; };
  std::array<int, 65> shown{}, flashes{};
  int blackRun = 0;
  for (const Scanout& s : t.recorder.scanouts) {
    const double ms = double(s.timeNs) / 1e6;
    if (ms < 100 || ms >= 6500) continue;
    const int row = int(ms / 100);
    const double into = ms - 100.0 * row;
    SCOPED_TRACE(testing::Message() << "row " << row << " +" << into << " ms");
    const bool black = allPixels(s, 0);
    if (row <= 24) {
      shown[row] += !black;
      // A strobe that began on the row before may still be dark early in an odd row.
      if (row % 2 == 1 && into >= 60) {
        EXPECT_FALSE(black);
      }
      // On even rows every frame is preceded by 40 ms of black: two refreshes or more.
      if (row % 2 == 0 && into >= 60 && !black) {
        EXPECT_GE(blackRun, 2);
      }
      blackRun = black ? blackRun + 1 : 0;
    } else if (row > 25 || into >= 60) {
      // The last strobe of row 24 and the last frame, which is never shown, are over.
      EXPECT_EQ(s.palette, saved);
      const bool flash = allPixels(s, 31);
      EXPECT_TRUE(flash || black);
      // A flash that starts at the end of its row is completed.
      if (flash) {
        EXPECT_TRUE(isFlashRow(row) || (isFlashRow(row - 1) && into < 75));
      }
      if (flash && isFlashRow(row)) ++flashes[row];
    }
  }
  for (int r = 1; r <= 24; ++r) EXPECT_GE(shown[r], 1) << "row " << r;
  for (int r : {48, 52, 56, 60}) EXPECT_GE(flashes[r], 2) << "row " << r;

  // The frame composed on row 25 ends the dots unseen.
  for (const Scanout& s : t.recorder.scanouts) ASSERT_FALSE(std::equal(s.pixels.begin(), s.pixels.end(), workBuffer5));
  EXPECT_EQ(std::memcmp(workBuffer1, workBuffer2, 64000), 0);
  EXPECT_TRUE(allPixels(workBuffer3, 31));
  EXPECT_TRUE(allPixels(workBuffer4, 0));
  EXPECT_TRUE(allPixels(screen, 0));
  EXPECT_EQ(t.stage.pc().dac(), saved);
}

TEST(DotTorus, EntryAtOrderTenOrLaterOnlyDarkens) {
  for (auto [order, row] : {std::pair<uint16_t, uint16_t>{10, 1}, {12, 30}}) {
    SCOPED_TRACE(testing::Message() << "order " << order);
    TorusStage t("torus_late");
    t.stage.script({{0, order, row}});
    EXPECT_EQ(t.run(), -1);
    for (const Scanout& s : t.recorder.scanouts) EXPECT_TRUE(allPixels(s, 0));
    EXPECT_EQ(angleX, 0.0f);
    EXPECT_TRUE(allPixels(workBuffer1, 0));
    EXPECT_TRUE(allPixels(workBuffer3, 31));
    EXPECT_TRUE(allPixels(workBuffer4, 0));
    EXPECT_TRUE(allPixels(screen, 0));
    EXPECT_EQ(t.stage.pc().dac(), interleaved(savedPalette));
  }
}

}  // namespace
