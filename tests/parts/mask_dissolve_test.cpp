// The mask-ordered dissolve: picture 7 held for five seconds, then one step per refresh, step s
// taking away the pixels whose mask value is s - 1 (value 0 on the first step, 255 never), and
// the mask left with every value below 255 zeroed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dissolve_stage.h"
#include "parts/parts.h"
#include "stage/globals.h"
#include "stage/stage.h"
#include "support/show_fixture.h"

namespace {

constexpr int pictureSlot = 7, maskSlot = 9;

// Never colour 0, so every pixel that goes shows.
Picture dissolvedPicture() {
  return makePicture(200, [](int x, int y) { return uint8_t(1 + (x * 7 + y) % 254); });
}
Palette pictureColours() { return makePalette(distinctColour); }

// What the screen shows after step s: the picture where the mask value is s or more.
Picture afterStep(const Picture& picture, const Picture& mask, int s) {
  Picture p = picture;
  for (size_t i = 0; i < p.size(); ++i) p[i] = mask[i] < s ? 0 : p[i];
  return p;
}

struct MaskCase {
  const char* name;
  std::function<uint8_t(int x, int y)> mask;
};

TEST(MaskDissolve, ShowsThePictureThenTakesPixelsAwayInMaskOrder) {
  const std::vector<MaskCase> cases = {
      {"every value", [](int x, int y) { return uint8_t(x + 3 * y); }},
      {"all 255", [](int, int) { return uint8_t(255); }},
      {"all 0", [](int, int) { return uint8_t(0); }},
      {"0, 7, 254 and 255 in bands",
       [](int, int y) {
         return uint8_t(y < 50 ? 7 : y < 100 ? 254 : y < 150 ? 0 : 255);
       }},
  };
  const Picture picture = dissolvedPicture();
  for (const MaskCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Picture mask = makePicture(200, c.mask);
    SyntheticArchive archive;
    archive.set(pictureSlot, picture, pictureColours());
    archive.set(maskSlot, mask, makePalette([](int) { return std::array<uint8_t, 3>{1, 2, 3}; }));
    ShowStage stage(archive.writeFolder());
    ChangeRecorder recorder;
    recorder.counts = [&](const Scanout& s) { return samePicture(picture, s.pixels.data()); };
    stage.pc().addObserver(&recorder);
    const size_t blocks = stage.pc().blocksInUse();
    // The last step is scanned out after the part has returned.
    ASSERT_EQ(stage.run([] {
      maskDissolvePart();
      waitMilliseconds(20);
    }),
              -1);

    // Every step is shown; a step that takes nothing away shows as no change.
    std::vector<Picture> expected = {picture};
    for (int s = 1; s <= 255; ++s) {
      Picture p = afterStep(picture, mask, s);
      if (p != expected.back()) expected.push_back(std::move(p));
    }
    ASSERT_EQ(recorder.kept.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
      EXPECT_TRUE(recorder.kept[k].pixels == expected[k]) << "change " << k;
      EXPECT_EQ(recorder.kept[k].palette, pictureColours()) << "change " << k;
    }
    if (expected.size() == 256) {
      // Every step changed the picture: five seconds of the whole picture, then one step per
      // refresh.
      EXPECT_GE(recorder.kept[1].refresh - recorder.kept[0].refresh, 350u);
      for (size_t k = 2; k < 256; ++k) EXPECT_EQ(recorder.kept[k].refresh, recorder.kept[k - 1].refresh + 1) << k;
    }

    EXPECT_TRUE(samePicture(expected.back(), screen));
    EXPECT_TRUE(samePicture(expected.back(), workBuffer3));
    EXPECT_TRUE(samePicture(picture, workBuffer1));
    Picture maskLeft = mask;
    for (uint8_t& v : maskLeft) v = v == 255 ? 255 : 0;
    EXPECT_TRUE(samePicture(maskLeft, workBuffer2));
    EXPECT_EQ(stage.pc().blocksInUse(), blocks);
  }
}

}  // namespace
