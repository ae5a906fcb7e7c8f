// The virtual VGA as the show's screen code drives it: DAC ports, the mode set, the retrace bit,
// the palette operations, and the pacing of whole-picture writes against the refresh.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gfx/raster.h"
#include "gfx/screen.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "stage/globals.h"

namespace {

// One refresh at 70 Hz in nanoseconds, 14'285'714 after integer division.
constexpr int64_t refreshNs = 1'000'000'000 / 70;

// Keeps a copy of every scan-out delivered, in order, so tests can look at its pixels, palette,
// graphics flag and refresh number.
struct ScanoutLog : ScanoutObserver {
  std::vector<Scanout> scanouts;
  void onScanout(const Scanout& s) override { scanouts.push_back(s); }
};

// Narrows plain ints to the uint8_t arguments setPaletteEntry takes.
void setEntry(int i, int r, int g, int b) { setPaletteEntry(uint8_t(i), uint8_t(r), uint8_t(g), uint8_t(b)); }

TEST(Vga, ModeSetClearsMemoryAndLoadsTheDefaultPalette) {
  VirtualPc pc;
  setVideoMode(0x13);
  displayMemory()[1234] = 7;
  // A second mode set must clear the byte written after the first one.
  setVideoMode(0x13);
  EXPECT_EQ(displayMemory()[1234], 0);
  EXPECT_TRUE(pc.graphics());
  const auto dac = pc.dac();
  // Each row is an index, then red, green and blue of the palette loaded by mode 0x13. dac holds
  // three components per entry, so entry i starts at i * 3.
  const int expected[][4] = {{0, 0, 0, 0},    {1, 0, 0, 42},    {6, 42, 21, 0}, {15, 63, 63, 63},
                             {16, 0, 0, 0},   {31, 63, 63, 63}, {32, 0, 0, 63}, {40, 63, 0, 0},
                             {54, 0, 31, 63}, {104, 0, 0, 28},  {248, 0, 0, 0}, {255, 0, 0, 0}};
  for (const auto& e : expected) {
    EXPECT_EQ(dac[e[0] * 3], e[1]) << "entry " << e[0];
    EXPECT_EQ(dac[e[0] * 3 + 1], e[2]) << "entry " << e[0];
    EXPECT_EQ(dac[e[0] * 3 + 2], e[3]) << "entry " << e[0];
  }
  setVideoMode(3);
  EXPECT_FALSE(pc.graphics());
}

TEST(Vga, DacKeepsSixBitsAndAdvancesItsIndex) {
  VirtualPc pc;
  setVideoMode(0x13);
  outPort(0x3C8, 10);
  // Writes to 0x3C9 go red, green, blue and then move to the next entry. Only the low six bits are
  // kept: 0x41 gives 1 and 0xFF gives 63.
  for (uint8_t v : {0x41, 0xFF, 0x3F, 1, 2, 3}) outPort(0x3C9, v);  // entries 10 and 11
  // getPaletteEntry leaves its result in scratchRed, scratchGreen and scratchBlue rather than
  // returning it.
  getPaletteEntry(10);
  EXPECT_EQ(scratchRed, 1);
  EXPECT_EQ(scratchGreen, 63);
  EXPECT_EQ(scratchBlue, 63);
  getPaletteEntry(11);
  EXPECT_EQ(scratchRed, 1);
  EXPECT_EQ(scratchGreen, 2);
  EXPECT_EQ(scratchBlue, 3);
}

TEST(Vga, ReadAndWritePaletteUsePlanarLayout) {
  VirtualPc pc;
  setVideoMode(0x13);
  // The planar layout holds all 256 reds, then all greens, then all blues, unlike the DAC's
  // interleaved triples.
  uint8_t planar[768];
  for (int i = 0; i < 256; ++i) {
    planar[i] = uint8_t(i % 64);
    planar[256 + i] = uint8_t((i * 3) % 64);
    planar[512 + i] = uint8_t(63 - i % 64);
  }
  writePalette(planar);
  uint8_t back[768];
  readPalette(back);
  EXPECT_EQ(0, std::memcmp(planar, back, 768));
  // The scratch bytes are left holding entry 255.
  EXPECT_EQ(scratchRed, 255 % 64);
  EXPECT_EQ(scratchGreen, (255 * 3) % 64);
  EXPECT_EQ(scratchBlue, 63 - 255 % 64);
}

TEST(Vga, FadeToBlackTakesOneComponentStepPerRetrace) {
  VirtualPc pc;
  setVideoMode(0x13);
  // After fadePalette(1), only entries 1 and 2 are given colour before the fade starts.
  fadePalette(1);
  setEntry(1, 63, 63, 63);
  setEntry(2, 10, 0, 40);
  ScanoutLog log;
  pc.addObserver(&log);
  const int64_t start = pc.nowNs();
  fadePalette(2);
  const int64_t took = pc.nowNs() - start;
  // 64 passes, one per retrace: between 63 and 65 refreshes depending on the phase at the start.
  EXPECT_GE(took, 63 * refreshNs);
  EXPECT_LE(took, 65 * refreshNs);
  ASSERT_GE(log.scanouts.size(), 63u);
  // The scan-out right after pass 10 shows entry 2 at (0, 0, 30); entry 1 reaches black at pass 63.
  const Scanout& afterTen = log.scanouts[9];
  EXPECT_EQ(afterTen.palette[6], 0);
  EXPECT_EQ(afterTen.palette[8], 30);
  EXPECT_EQ(afterTen.palette[3], 53);
  EXPECT_EQ(log.scanouts[61].palette[3], 1);
  EXPECT_EQ(log.scanouts[62].palette[3], 0);
  // After all 64 passes, every DAC component is zero.
  for (uint8_t c : pc.dac()) ASSERT_EQ(c, 0);
}

TEST(Vga, FadeOnBlackStillWaitsSixtyFourRetracesAndBlackAtOnceDoesNot) {
  VirtualPc pc;
  setVideoMode(0x13);
  int64_t start = pc.nowNs();
  fadePalette(1);
  // Fade 1 ends within one refresh, while fade 2 on a palette that is already black still takes
  // its passes.
  EXPECT_LT(pc.nowNs() - start, refreshNs);
  start = pc.nowNs();
  fadePalette(2);
  EXPECT_GE(pc.nowNs() - start, 63 * refreshNs);
}

TEST(Vga, WaitRetraceInsideARetraceWaitsForTheNextOne) {
  VirtualPc pc;
  setVideoMode(0x13);
  // The first call returns inside a retrace, so the second must wait for the next one and not
  // return at once. That puts the gap near one refresh, between half and one and a half.
  waitRetrace();
  const int64_t first = pc.nowNs();
  ASSERT_TRUE(inPort(0x3DA) & 8);
  waitRetrace();
  const int64_t second = pc.nowNs();
  EXPECT_GT(second - first, refreshNs / 2);
  EXPECT_LT(second - first, refreshNs + refreshNs / 2);
}

TEST(Vga, WholePictureWritesArePacedOnePerRefresh) {
  VirtualPc pc;
  setVideoMode(0x13);
  // Points the global screen at display memory, so copyPicture and clearPicture write the picture
  // that is scanned out.
  screen = displayMemory();
  ScanoutLog log;
  pc.addObserver(&log);
  std::vector<uint8_t> frame(64000);
  for (int f = 1; f <= 5; ++f) {
    std::fill(frame.begin(), frame.end(), uint8_t(f));
    // Five whole-picture writes come back to back; the pacing makes each one wait for its own
    // refresh.
    copyPicture(screen, frame.data());
  }
  clearPicture(screen, 9);
  idleMilliseconds(30);
  // Every picture written was scanned out once, in order, each on its own refresh.
  std::vector<int> shown;
  // Runs of equal first pixels are folded together, because the last picture stays on several
  // refreshes during the idle.
  for (const Scanout& s : log.scanouts)
    if (shown.empty() || shown.back() != s.pixels[0]) shown.push_back(s.pixels[0]);
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4, 5, 9}));
  EXPECT_EQ(log.scanouts.size() >= 6, true);
  // The first six scan-outs have consecutive refresh numbers, so none of those refreshes was
  // skipped.
  for (size_t i = 0; i + 1 < 6; ++i) EXPECT_EQ(log.scanouts[i + 1].refresh, log.scanouts[i].refresh + 1);
}

TEST(Vga, TextModeScansOutBlack) {
  VirtualPc pc;
  ScanoutLog log;
  pc.addObserver(&log);
  setVideoMode(0x13);
  displayMemory()[0] = 15;
  idleMilliseconds(20);
  // In text mode, scan-outs are flagged as not graphics and their pixels read 0, even though
  // display memory held 15 under mode 0x13.
  setVideoMode(3);
  idleMilliseconds(20);
  ASSERT_GE(log.scanouts.size(), 2u);
  EXPECT_TRUE(log.scanouts.front().graphics);
  EXPECT_EQ(log.scanouts.front().pixels[0], 15);
  EXPECT_FALSE(log.scanouts.back().graphics);
  EXPECT_EQ(log.scanouts.back().pixels[0], 0);
}

}  // namespace
