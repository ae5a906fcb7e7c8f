// The vt.dat of the build: full length, DAC-range palettes, and exactly what the picture recipes
// draw now (so the build's file is current and the drawing, quantizer included, is
// deterministic).
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "tools/lib/archive_writer.h"
#include "tools/lib/pictures.h"
#include "tools/pictures/archive_view.h"

namespace {

const std::string pictureSources = std::string(MORVANE_SOURCE_DIR) + "/data/pictures";

TEST(GeneratedArchive, HasTheFullLength) { EXPECT_EQ(generatedArchive().size(), archiveFileBytes); }

TEST(GeneratedArchive, PalettesStayWithinTheDacRange) {
  ASSERT_EQ(generatedArchive().size(), archiveFileBytes);
  for (int s = 0; s < archiveSlotCount; ++s) {
    const SlotView view = archiveSlot(s);
    const uint8_t* end = view.palette() + archivePaletteBytes;
    EXPECT_EQ(std::find_if(view.palette(), end, [](uint8_t c) { return c > 63; }), end) << "slot " << s;
  }
}

TEST(GeneratedArchive, IsWhatTheDrawingGivesEveryTime) {
  const std::vector<uint8_t> drawn = assembleArchive(drawPictureArchive(pictureSources));
  EXPECT_TRUE(drawn == generatedArchive());
  EXPECT_TRUE(assembleArchive(drawPictureArchive(pictureSources)) == drawn);
}

TEST(PictureRecipes, ThereAreSeventeenSlots) {
  EXPECT_THROW(drawPictureSlot(-1, pictureSources), std::out_of_range);
  EXPECT_THROW(drawPictureSlot(archiveSlotCount, pictureSources), std::out_of_range);
}

TEST(PictureRecipes, MissingCreditsTextIsAnError) {
  EXPECT_THROW(drawPictureSlot(15, pictureSources + "/missing"), std::runtime_error);
}

}  // namespace
