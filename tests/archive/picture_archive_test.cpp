// Reading slots of vt.dat: offsets and sizes of every slot on a synthetic archive, the palette
// going to the DAC at once, and files of every length: each slot the file holds whole reads, a
// missing file or a slot it does not hold ends the run in text mode.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "archive/archive_layout.h"
#include "archive/picture_archive.h"
#include "gfx/screen.h"
#include "platform/host.h"
#include "support/run_program.h"

namespace {

// Byte i of the file holds a value derived from its offset, so a read from the wrong place shows.
uint8_t fileByte(uint32_t offset) { return uint8_t((offset * 7 + offset / 251) & 0x3F); }

class ArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    dir_ = dataFolder(::testing::UnitTest::GetInstance()->current_test_info()->name(),
                      {"vt.dat", "intro.xm", "main.xm"});
    std::filesystem::current_path(dir_);
  }
  void TearDown() override { std::filesystem::current_path(previous_); }
  void writeArchive(uint32_t bytes) {
    std::string data(bytes, '\0');
    for (uint32_t i = 0; i < bytes; ++i) data[i] = char(fileByte(i));
    writeFile("vt.dat", data);
  }
  std::filesystem::path previous_;
  std::string dir_;
};

TEST_F(ArchiveTest, EverySlotIsReadFromItsOffsetWithItsPaletteBehindIt) {
  writeArchive(archiveFileBytes);
  VirtualPc pc;
  setVideoMode(0x13);
  std::vector<uint8_t> picture(384000);
  uint8_t palette[768];
  for (int slot = 0; slot < archiveSlotCount; ++slot) {
    const uint32_t size = archivePictureBytes(slot), offset = archiveSlotOffset(slot);
    loadPicture(palette, picture.data(), size, slot);
    for (uint32_t i : {0u, 1u, size / 2, size - 1}) ASSERT_EQ(picture[i], fileByte(offset + i)) << "slot " << slot;
    for (uint32_t i : {0u, 383u, 767u}) ASSERT_EQ(palette[i], fileByte(offset + size + i)) << "slot " << slot;
    const auto dac = pc.dac();
    for (uint32_t i = 0; i < 768; ++i) ASSERT_EQ(dac[i], palette[i]) << "slot " << slot;
    EXPECT_EQ(scratchRed, palette[765]);
    EXPECT_EQ(scratchGreen, palette[766]);
    EXPECT_EQ(scratchBlue, palette[767]);
  }
  // Slot 14 is 320x300 and slot 15 begins right behind its palette; slot 16 ends the file.
  EXPECT_EQ(archiveSlotOffset(14) + 96000 + 768, archiveSlotOffset(15));
  EXPECT_EQ(archiveSlotOffset(16) + 64000 + 768, archiveFileBytes);
}

// Loads `slot` where the archive does not hold it whole: the run must end in text mode with the
// archive's message and status 1.
void expectSlotFails(int slot) {
  VirtualPc pc;
  setVideoMode(0x13);
  std::vector<uint8_t> picture(archivePictureBytes(slot));
  uint8_t palette[768];
  testing::internal::CaptureStdout();
  const int status = pc.run([&] { loadPicture(palette, picture.data(), archivePictureBytes(slot), slot); });
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(status, 1) << "slot " << slot;
  EXPECT_EQ(out, "File corrupted/Missing: vt.dat") << "slot " << slot;
  EXPECT_FALSE(pc.graphics()) << "slot " << slot;
}

// Each slot is read where it lies, whatever the file's length: a slot the file holds whole reads
// (with its palette), the first slot it does not hold and every one after it end the run.
TEST_F(ArchiveTest, EachSlotIsReadWhereItLiesWhateverTheFilesLength) {
  struct LengthCase {
    const char* what;
    int64_t bytes;         // -1: no file at all
    int firstMissingSlot;  // 17: every slot reads
  };
  const std::vector<LengthCase> cases = {
      {"no file", -1, 0},
      {"empty", 0, 0},
      {"ends inside slot 0's palette", 64500, 0},
      {"ends right after slot 14's palette", 1003520, 15},
      {"ends right after slot 15's palette", 1388288, 16},
      {"one byte short", 1453055, 16},
      {"exactly the archive", 1453056, 17},
      {"5000 bytes longer", 1458056, 17},
  };
  for (const LengthCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.bytes < 0) {
      std::filesystem::remove("vt.dat");
    } else {
      writeArchive(uint32_t(c.bytes));
    }
    {
      VirtualPc pc;
      setVideoMode(0x13);
      std::vector<uint8_t> picture(384000);
      uint8_t palette[768];
      for (int slot = 0; slot < c.firstMissingSlot; ++slot) {
        const uint32_t size = archivePictureBytes(slot), offset = archiveSlotOffset(slot);
        // 0xFF is no byte of the file, so a byte left unread shows.
        std::fill(picture.begin(), picture.end(), 0xFF);
        std::fill(std::begin(palette), std::end(palette), 0xFF);
        ASSERT_EQ(pc.run([&] { loadPicture(palette, picture.data(), size, slot); }), -1) << "slot " << slot;
        EXPECT_EQ(picture[size - 1], fileByte(offset + size - 1)) << "slot " << slot;
        EXPECT_EQ(palette[767], fileByte(offset + size + 767)) << "slot " << slot;
        EXPECT_EQ(pc.dac()[767], palette[767]) << "slot " << slot;
      }
    }
    for (int slot = c.firstMissingSlot; slot < archiveSlotCount; ++slot) expectSlotFails(slot);
  }
}

}  // namespace
