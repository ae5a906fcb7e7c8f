// The scroller: the tall picture in white over the background, one row further each frame, the
// last windows reading the blank rows below it inside the enlarged block; the palette rotation
// along its ring for every kind of cycle limit; the fade at the end; and the end of the show
// when the large block cannot be had.
#include <gtest/gtest.h>

#include <numeric>
#include <set>
#include <string>
#include <vector>

#include "dissolve_stage.h"
#include "gfx/screen.h"
#include "parts/parts.h"
#include "parts/scroller_frame.h"
#include "stage/globals.h"
#include "support/run_program.h"
#include "support/show_fixture.h"

namespace {

constexpr int tallSlot = 15, backgroundSlot = 9;
constexpr int tallRows = 1200;

// A slanted stripe that moves 3 columns per row, so every window is a different picture; its
// indices vary and include 255.
Picture tallPicture() {
  return makePicture(tallRows,
                     [](int x, int y) { return uint8_t((x - 3 * y + 3 * tallRows) % 320 < 16 ? 1 + y % 255 : 0); });
}

// Largest index 200, reached in the middle.
Picture backgroundPicture() {
  return makePicture(200, [](int x, int y) { return uint8_t(x == 160 && y == 100 ? 200 : (x + y) % 200); });
}

// Entry 255 is not white in the background's own palette.
Palette backgroundColours() { return makePalette(distinctColour); }

// Frame f: rows f .. f + 199 of the tall picture in colour 255 over the background; rows past
// the picture's end are blank.
Picture expectedFrame(const Picture& tall, const Picture& background, int f) {
  Picture p = background;
  for (int r = 0; r < 200 && f + r < tallRows; ++r) {
    for (int x = 0; x < 320; ++x) {
      if (tall[size_t(f + r) * 320 + size_t(x)] != 0) p[size_t(r) * 320 + size_t(x)] = 255;
    }
  }
  return p;
}

TEST(Scroller, ScrollsTheTallPictureOneRowPerFrameAndEndsInsideTheBlock) {
  const Picture tall = tallPicture(), background = backgroundPicture();
  const Palette colours = backgroundColours();
  SyntheticArchive archive;
  archive.set(tallSlot, tall, makePalette([](int) { return std::array<uint8_t, 3>{9, 9, 9}; }));
  archive.set(backgroundSlot, background, colours);
  ShowStage stage(archive.writeFolder());
  ChangeRecorder recorder;
  // The stage starts on an all-0 screen, which no frame is.
  recorder.counts = [](const Scanout& s) {
    return std::any_of(s.pixels.begin(), s.pixels.end(), [](uint8_t p) { return p != 0; });
  };
  const std::set<size_t> looked{0, 1, 1000, 1001, 1199};
  recorder.keep = [&](size_t k) { return looked.count(k) != 0; };
  stage.pc().addObserver(&recorder);
  const size_t blocks = stage.pc().blocksInUse();
  ASSERT_EQ(stage.run(scrollerPart), -1);

  EXPECT_EQ(recorder.changes, size_t(tallRows));
  ASSERT_EQ(recorder.kept.size(), looked.size());
  for (const ChangeRecorder::Change& c : recorder.kept) {
    SCOPED_TRACE(testing::Message() << "frame " << c.index);
    EXPECT_TRUE(c.pixels == expectedFrame(tall, background, int(c.index)));
    // White over the background's colours; entry 200 + 1 lies outside the ring.
    EXPECT_EQ(c.palette[3 * 255], 63);
    EXPECT_EQ(c.palette[3 * 255 + 1], 63);
    EXPECT_EQ(c.palette[3 * 255 + 2], 63);
    EXPECT_TRUE(std::equal(&c.palette[3 * 201], &c.palette[3 * 202], &colours[3 * 201]));
  }

  // Before frame 0 is shown, its fifty steps (counter 1..50) have moved entry 0's colour into
  // entry 2 and each of entries 2..50 one entry up.
  Palette first = colours;
  for (int c = 0; c < 3; ++c) first[3 * 255 + c] = 63;
  std::copy(&colours[0], &colours[3], &first[3 * 2]);
  std::copy(&colours[3 * 2], &colours[3 * 51], &first[3 * 3]);
  EXPECT_EQ(recorder.kept.front().palette, first);

  EXPECT_EQ(cycleLimit, 201);
  EXPECT_EQ(cycleCounter, 1200 * 50 % 203);  // 50 steps a frame, the counter wrapping after 202
  EXPECT_EQ(stage.pc().dac(), Palette{});
  EXPECT_TRUE(samePicture(expectedFrame(tall, background, tallRows - 1), workBuffer1));
  EXPECT_TRUE(samePicture(background, workBuffer2));
  // The block is kept: binarised tall picture, then a screen of blank rows.
  Picture block(448000, 0);
  for (size_t i = 0; i < tall.size(); ++i) block[i] = tall[i] != 0 ? 255 : 0;
  EXPECT_TRUE(samePicture(block, workBuffer4));
  EXPECT_EQ(stage.pc().blocksInUse(), blocks);
}

TEST(Scroller, CycleLimitIsTheLargestBackgroundIndexPlusOneIn8Bits) {
  // Only the setup matters here; the frames run regardless.
  for (const auto& [largest, limit] : {std::pair{0, 1}, {254, 255}, {255, 0}}) {
    SCOPED_TRACE(largest);
    SyntheticArchive archive;
    archive.set(backgroundSlot, makePicture(200, [&](int x, int y) { return uint8_t(x == 5 && y == 7 ? largest : 0); }),
                backgroundColours());
    ShowStage stage(archive.writeFolder());
    ASSERT_EQ(stage.run(scrollerPart), -1);
    EXPECT_EQ(cycleLimit, limit);
  }
}

// The targets of one period of the counter, from the part's first step (counter value 1) on,
// as the rotation is described: the usual ring 1 .. L-1, 0, L+1, L+2 entered at its second
// entry, and the cases at the ends of the range.
std::vector<uint8_t> describedRing(int limit) {
  if (limit == 0) return {2, 1};
  if (limit == 1) return {2, 3, 0};
  std::vector<uint8_t> ring;
  for (int e = 2; e <= limit - 1; ++e) ring.push_back(uint8_t(e));
  ring.push_back(0);
  if (limit == 255) {
    // The counter reaches 255 and 256: entries 0 and 1 again.
    for (uint8_t e : {0, 1, 1}) ring.push_back(e);
    return ring;
  }
  ring.push_back(uint8_t(limit + 1));
  ring.push_back(uint8_t((limit + 2) % 256));
  ring.push_back(1);
  return ring;
}

TEST(Scroller, ColoursTravelAlongTheRingOfTheCycleLimit) {
  for (int limit : {0, 1, 2, 100, 252, 253, 254, 255}) {
    SCOPED_TRACE(testing::Message() << "cycleLimit " << limit);
    VirtualPc pc;
    setVideoMode(0x13);
    for (int i = 0; i < 256; ++i) {
      const auto c = distinctColour(i);
      setPaletteEntry(uint8_t(i), c[0], c[1], c[2]);
    }
    const Palette before = pc.dac();
    // As the part starts: the counter at 0, entry 0's colour carried.
    cycleLimit = uint8_t(limit);
    cycleCounter = 0;
    std::copy(&before[0], &before[3], carriedColour);

    const std::vector<uint8_t> ring = describedRing(limit);
    std::vector<uint8_t> targets;
    for (size_t k = 0; k < ring.size(); ++k) targets.push_back(rotatePaletteStep());
    EXPECT_EQ(targets, ring);
    const Palette afterOnePeriod = pc.dac();
    const std::array<uint8_t, 3> carried{carriedColour[0], carriedColour[1], carriedColour[2]};
    for (size_t k = 0; k < ring.size(); ++k) targets[k] = rotatePaletteStep();
    EXPECT_EQ(targets, ring) << "second period";

    // Entries off the ring keep their colours: entry cycleLimit always, 255 unless it is on it.
    const std::set<uint8_t> onRing(ring.begin(), ring.end());
    for (int e = 0; e < 256; ++e) {
      if (onRing.count(uint8_t(e))) continue;
      EXPECT_TRUE(std::equal(&before[3 * e], &before[3 * e + 3], &pc.dac()[3 * e])) << "entry " << e;
    }
    EXPECT_EQ(onRing.count(uint8_t(limit)), 0u);
    EXPECT_EQ(onRing.count(255), limit == 253 || limit == 254 ? 1u : 0u);

    if (onRing.size() == ring.size()) {
      // Each entry took the colour of the one before it on the ring; the first took entry 0's
      // colour, carried from the start, so that colour is now in two places; the last entry's
      // first colour is carried into the next period.
      auto colour = [](const Palette& p, uint8_t e) {
        return std::array<uint8_t, 3>{p[3 * e], p[3 * e + 1], p[3 * e + 2]};
      };
      EXPECT_EQ(colour(afterOnePeriod, ring[0]), colour(before, 0));
      for (size_t k = 1; k < ring.size(); ++k)
        EXPECT_EQ(colour(afterOnePeriod, ring[k]), colour(before, ring[k - 1])) << k;
      EXPECT_EQ(carried, colour(before, ring.back()));
    }
  }
}

TEST(Scroller, WithoutTheLargeBlockTheShowEndsShortOfMemory) {
  // The stage's start-up makes 9 requests; the part's is the 10th.
  MachineOptions options;
  options.failAllocation = 10;
  ShowStage stage(SyntheticArchive().writeFolder(), options);
  testing::internal::CaptureStdout();
  const int status = stage.run(scrollerPart);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1);
  EXPECT_EQ(out, "GAH! Mem probbs!\n" + endText(1));
  EXPECT_EQ(workBuffer4, nullptr);
  EXPECT_FALSE(stage.pc().graphics());
  // Only the face arrays are left: the old workBuffer4 was released by the part, the rest at
  // shutdown.
  EXPECT_EQ(stage.pc().blocksInUse(), 3u);
}

}  // namespace
