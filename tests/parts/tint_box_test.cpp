// The tinting box: the tint palette in entries 16..31, frames tinted under the box's silhouette
// with the overlay piece on order 11 rows 6..24, the end at row 55 with that frame held through
// the fade, the face arrays released and the angles carried on from the torus. The pictures come
// from a synthetic archive whose background uses every index, so the wrap at 256 shows too.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "archive/archive_layout.h"
#include "gfx/objects3d.h"
#include "gfx/raster.h"
#include "part_stage.h"
#include "parts/parts.h"
#include "stage/globals.h"
#include "support/show_fixture.h"

namespace {

using Picture = std::vector<uint8_t>;
using Colour = std::array<uint8_t, 3>;

constexpr int backgroundSlot = 8, overlaySlot = 11;

// Entries 0..4 of the background palette and their tinted copies (entries 16..20).
constexpr Colour tintSource[5] = {{0, 0, 0}, {63, 63, 63}, {1, 1, 1}, {62, 5, 2}, {10, 20, 30}};
constexpr Colour tintResult[5] = {{31, 0, 31}, {63, 31, 63}, {32, 0, 32}, {62, 2, 32}, {36, 10, 46}};

Picture backgroundPicture() {
  Picture p(64000);
  for (int i = 0; i < 64000; ++i) p[i] = uint8_t(i % 256);
  return p;
}

// Colour 0 (transparent) in every fifth pixel; the rest far from the background's values.
Picture overlayPicture() {
  Picture p(64000);
  for (int i = 0; i < 64000; ++i) p[i] = i % 5 == 0 ? 0 : uint8_t(100 + i % 50);
  return p;
}

Colour backgroundEntry(int i) {
  if (i < 5) return tintSource[i];
  if (i == 255) return {5, 6, 7};
  return {uint8_t(i & 63), uint8_t((i >> 2) & 63), uint8_t((i * 7) & 63)};
}

// Slot 8's palette with entries 16..31 tinted and 255 white, as the frames are shown.
std::array<uint8_t, 768> framePalette() {
  std::array<uint8_t, 768> pal{};
  for (int i = 0; i < 256; ++i) {
    Colour c = backgroundEntry(i);
    if (i == 255) c = {63, 63, 63};
    if (i >= 16 && i < 21) c = tintResult[i - 16];
    if (i >= 21 && i < 32) {
      const Colour s = backgroundEntry(i - 16);
      c = {uint8_t(std::trunc(s[0] * 0.5 + 31.5)), uint8_t(std::trunc(s[1] * 0.5)),
           uint8_t(std::trunc(s[2] * 0.5 + 31.5))};
    }
    std::memcpy(&pal[3 * i], c.data(), 3);
  }
  return pal;
}

std::string archiveFolder(const std::string& name) {
  const std::string dir = emptyFolder(name);
  std::string file(archiveFileBytes, '\0');
  const Picture bg = backgroundPicture(), ov = overlayPicture();
  std::memcpy(&file[archiveSlotOffset(backgroundSlot)], bg.data(), 64000);
  std::memcpy(&file[archiveSlotOffset(overlaySlot)], ov.data(), 64000);
  for (int i = 0; i < 256; ++i) {
    std::memcpy(&file[archiveSlotOffset(backgroundSlot) + 64000 + 3 * i], backgroundEntry(i).data(), 3);
    const Colour other{1, 2, 3};
    std::memcpy(&file[archiveSlotOffset(overlaySlot) + 64000 + 3 * i], other.data(), 3);
  }
  writeFile(dir + "/vt.dat", file);
  return dir;
}

// A box part on a stage as the torus leaves it: black screen, default palette, the angles where
// 300 torus frames stopped, face arrays allocated; workBuffer5 holds a marker picture.
struct BoxStage {
  explicit BoxStage(const std::string& name) : stage(archiveFolder(name)) {
    stage.pc().addObserver(&recorder);
    angleX = angleY = angleZ = 0.0f;
    for (int i = 0; i < 300; ++i) {
      angleX += 0.9f;
      angleY += 1.2f;
      angleZ += 0.7f;
    }
    start = {angleX, angleY, angleZ};
    clearPicture(workBuffer5, 99);
  }
  int run() { return stage.run(tintBoxPart); }

  // The box's silhouette after `frames` turns from the starting angles.
  Picture silhouette(int frames) const {
    const std::array<float, 3> now{angleX, angleY, angleZ};
    uint8_t* const arrays[] = {faceCorners, faceOrder, faceDepths};
    std::array<uint8_t, 3 * faceCount> corners{};
    std::array<uint8_t, faceCount> order{}, depths{};
    faceCorners = corners.data();
    faceOrder = order.data();
    faceDepths = depths.data();
    angleX = start[0];
    angleY = start[1];
    angleZ = start[2];
    Picture mask(64000, 0);
    for (int i = 0; i < frames; ++i) rotateObject(boxVertices, boxVertexCount, 0.9f, 1.2f, 0.7f);
    drawSolid(0, boxVertexCount, boxFaces, 1, mask.data());
    angleX = now[0];
    angleY = now[1];
    angleZ = now[2];
    faceCorners = arrays[0];
    faceOrder = arrays[1];
    faceDepths = arrays[2];
    return mask;
  }

  // Frame `frames` as it should be shown.
  Picture expectedFrame(int frames, bool overlay) const {
    Picture frame = backgroundPicture();
    const Picture mask = silhouette(frames);
    for (int i = 0; i < 64000; ++i) frame[i] = uint8_t(frame[i] + (mask[i] ? 16 : 0));
    const Picture ov = overlayPicture();
    if (overlay) blitRect(0, 0, 5, 124, 262, 72, 320, 320, frame.data(), ov.data(), 1);
    return frame;
  }

  ScanoutRecorder recorder;
  ShowStage stage;
  std::array<float, 3> start{};
};

bool samePixels(const Scanout& s, const Picture& p) { return std::equal(p.begin(), p.end(), s.pixels.begin()); }

TEST(TintBox, FramesAreTintedUnderTheBoxWithTheOverlayOnOrder11Rows6To24) {
  struct OverlayCase {
    uint16_t order, row;
    bool overlay;
  };
  for (const OverlayCase& c :
       {OverlayCase{10, 30, false}, {11, 5, false}, {11, 6, true}, {11, 24, true}, {11, 25, false}}) {
    SCOPED_TRACE(testing::Message() << "order " << c.order << " row " << c.row);
    BoxStage b("box_overlay");
    b.stage.script({{0, c.order, c.row}, {60, 11, 55}});
    EXPECT_EQ(b.run(), -1);

    const Scanout* first = nullptr;
    for (const Scanout& s : b.recorder.scanouts) {
      if (!allPixels(s, 0)) {
        first = &s;
        break;
      }
    }
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(samePixels(*first, b.expectedFrame(1, c.overlay)));
    EXPECT_EQ(first->palette, framePalette());
  }
}

TEST(TintBox, TheBoxReachesUnderTheOverlayPiece) {
  // Keeps the previous test meaningful: the overlay must cover tinted pixels to show it is laid
  // after the tint.
  BoxStage b("box_reach");
  const Picture mask = b.silhouette(1), ov = overlayPicture();
  int covered = 0;
  for (int r = 0; r <= 72; ++r) {
    for (int c = 0; c <= 262; ++c) covered += mask[r * 320 + c] && ov[(124 + r) * 320 + 5 + c];
  }
  EXPECT_GT(covered, 100);
}

TEST(TintBox, EndsAtRow55WithThatFrameHeldThroughTheFade) {
  BoxStage b("box_end");
  b.stage.script({{0, 10, 1}, {50, 11, 54}, {100, 11, 55}});
  const size_t blocksBefore = b.stage.pc().blocksInUse();
  EXPECT_EQ(b.run(), -1);

  // Frames turned, counted from the angles, which carry on from where the torus left them.
  std::array<float, 3> a = b.start;
  int frames = 0;
  while (a[0] != angleX && frames < 10000) {
    a[0] += 0.9f;
    a[1] += 1.2f;
    a[2] += 0.7f;
    ++frames;
  }
  ASSERT_GT(frames, 1);
  EXPECT_EQ(a[1], angleY);
  EXPECT_EQ(a[2], angleZ);

  // The last frame is the one of the last turn, shown through all 64 steps of the fade.
  const Picture last = b.expectedFrame(frames, false);
  std::vector<const Scanout*> held;
  for (const Scanout& s : b.recorder.scanouts) {
    if (samePixels(s, last)) held.push_back(&s);
  }
  ASSERT_GE(held.size(), 64u);
  const std::array<uint8_t, 768> black{};
  EXPECT_NE(held.front()->palette, black);
  EXPECT_EQ(held.back()->palette, black);

  EXPECT_EQ(faceCorners, nullptr);
  EXPECT_EQ(faceOrder, nullptr);
  EXPECT_EQ(faceDepths, nullptr);
  EXPECT_EQ(b.stage.pc().blocksInUse(), blocksBefore - 3);
  EXPECT_TRUE(allPixels(screen, 0));
  EXPECT_EQ(b.stage.pc().dac(), interleaved(savedPalette));
  const Picture bg = backgroundPicture(), ov = overlayPicture();
  EXPECT_EQ(std::memcmp(workBuffer1, bg.data(), 64000), 0);
  EXPECT_EQ(std::memcmp(workBuffer3, bg.data(), 64000), 0);
  EXPECT_EQ(std::memcmp(workBuffer2, ov.data(), 64000), 0);
  EXPECT_TRUE(allPixels(workBuffer4, 0));
  EXPECT_TRUE(allPixels(workBuffer5, 99));
  EXPECT_EQ(std::memcmp(archivePalette, &framePalette()[0], 48), 0);
  EXPECT_EQ(archivePalette[3 * 255], 5);
}

}  // namespace

namespace {

// A song that jumps over row 55 of order 11 still ends the box, at its first frame past it.
// (Each script comes back to order 11 row 55 later, so a box that missed the jump still ends.)
TEST(TintBox, EndsOnceTheSongIsPastRow55OfOrder11) {
  for (const auto& script : {std::vector<ScriptedRow>{{0, 10, 1}, {50, 11, 30}, {100, 12, 1}, {5000, 11, 55}},
                             std::vector<ScriptedRow>{{0, 10, 1}, {100, 13, 5}, {5000, 11, 55}}}) {
    BoxStage b("box_skip");
    b.stage.script(script);
    EXPECT_EQ(b.run(), -1);
    // The fade of 64 refreshes follows the frame in which the jump was seen.
    EXPECT_LT(b.stage.nowMs(), 100 + 1000.0 * 66 / 70 + 30);
    EXPECT_TRUE(allPixels(screen, 0));
  }
}

}  // namespace
