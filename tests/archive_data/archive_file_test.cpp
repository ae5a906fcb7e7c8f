// The vt.dat of the build: full length, DAC-range palettes, and exactly what the placeholder
// drawing gives now (so the build's file is current and the drawing is deterministic).
#include <gtest/gtest.h>

#include <algorithm>

#include "archive_data/archive_view.h"
#include "tools/lib/archive_writer.h"
#include "tools/lib/placeholder_pictures.h"

namespace {

TEST(GeneratedArchive, HasTheFullLength) {
  EXPECT_EQ(generatedArchive().size(), archiveFileBytes);
}

TEST(GeneratedArchive, PalettesStayWithinTheDacRange) {
  ASSERT_EQ(generatedArchive().size(), archiveFileBytes);
  for (int s = 0; s < archiveSlotCount; ++s) {
    const SlotView view = archiveSlot(s);
    const uint8_t* end = view.palette() + archivePaletteBytes;
    EXPECT_EQ(std::find_if(view.palette(), end, [](uint8_t c) { return c > 63; }), end)
        << "slot " << s;
  }
}

TEST(GeneratedArchive, IsWhatTheDrawingGivesEveryTime) {
  const std::vector<uint8_t> drawn = assembleArchive(drawPlaceholderArchive());
  EXPECT_TRUE(drawn == generatedArchive());
  EXPECT_TRUE(assembleArchive(drawPlaceholderArchive()) == drawn);
}

TEST(PlaceholderPictures, ThereAreSeventeenSlots) {
  EXPECT_THROW(drawPlaceholderSlot(-1), std::out_of_range);
  EXPECT_THROW(drawPlaceholderSlot(archiveSlotCount), std::out_of_range);
}

}  // namespace
