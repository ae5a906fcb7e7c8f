// The archive writer on synthetic slots: every picture and palette lands at the offset the
// reader seeks to, wrong slots are refused, and a written file arrives whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>

#include "tools/lib/archive_writer.h"

namespace {

// Slot s: picture bytes s + 1 with a distinct first and last byte, palette bytes (s + i) % 64.
std::vector<ArchiveSlot> syntheticSlots() {
  // The values in each slot differ from its neighbours' and its first and last bytes mark its
  // edges. Palette bytes mod 64 stay within 0..63, so the writer accepts them.
  std::vector<ArchiveSlot> slots(archiveSlotCount);
  for (int s = 0; s < archiveSlotCount; ++s) {
    ArchiveSlot& slot = slots[size_t(s)];
    slot.picture.assign(archivePictureBytes(s), uint8_t(s + 1));
    slot.picture.front() = uint8_t(100 + s);
    slot.picture.back() = uint8_t(200 + s);
    for (size_t i = 0; i < slot.palette.size(); ++i) slot.palette[i] = uint8_t((s + i) % 64);
  }
  return slots;
}

TEST(ArchiveWriter, EverySlotLandsAtItsOffset) {
  const std::vector<ArchiveSlot> slots = syntheticSlots();
  const std::vector<uint8_t> file = assembleArchive(slots);
  // Checking the length first stops the test before any offset beyond the file is read.
  ASSERT_EQ(file.size(), 1453056u);
  for (int s = 0; s < archiveSlotCount; ++s) {
    SCOPED_TRACE("slot " + std::to_string(s));
    const ArchiveSlot& slot = slots[size_t(s)];
    // Each palette must follow its picture directly, at archivePictureBytes(s) past the slot's
    // offset.
    const auto start = file.begin() + archiveSlotOffset(s);
    EXPECT_TRUE(std::equal(slot.picture.begin(), slot.picture.end(), start));
    EXPECT_TRUE(std::equal(slot.palette.begin(), slot.palette.end(), start + archivePictureBytes(s)));
  }
}

TEST(ArchiveWriter, SlotsAroundTheTallPicturesAreBackToBack) {
  const std::vector<uint8_t> file = assembleArchive(syntheticSlots());
  // Slot 14 (320x300): picture 906752..1002751, palette 1002752..1003519, slot 15 right behind.
  EXPECT_EQ(file[906752], 100 + 14);
  EXPECT_EQ(file[1002751], 200 + 14);
  EXPECT_EQ(file[1002752], 14);
  EXPECT_EQ(file[1003519], (14 + 767) % 64);
  EXPECT_EQ(file[1003520], 100 + 15);
  // Slot 15 (320x1200) ends at 1388287; slot 16 closes the file.
  EXPECT_EQ(file[1387519], 200 + 15);
  // Here 1388288 is 1387520 plus 768 palette bytes. Slot 16's 64000 + 768 bytes then end exactly
  // at the file length of 1453056.
  EXPECT_EQ(file[1388288], 100 + 16);
  // The last byte is slot 16's palette byte 767, so (16 + 767) % 64 = 15.
  EXPECT_EQ(file.back(), (16 + 767) % 64);
}

// One way to spoil the slots: a name for the test, the change made to the slots, and a text the
// error must contain.
struct BadSet {
  const char* name;
  std::function<void(std::vector<ArchiveSlot>&)> spoil;
  const char* message;  // part of the error text
};

// Lets GoogleTest print a parameter by its name rather than as raw bytes.
void PrintTo(const BadSet& set, std::ostream* out) { *out << set.name; }

class ArchiveWriterRefuses : public testing::TestWithParam<BadSet> {};

// Only std::invalid_argument is caught. Any other exception escapes and fails the test, and a
// return without a throw reaches FAIL.
TEST_P(ArchiveWriterRefuses, WithAMessageNamingTheSlot) {
  std::vector<ArchiveSlot> slots = syntheticSlots();
  GetParam().spoil(slots);
  try {
    assembleArchive(slots);
    FAIL() << "accepted";
  } catch (const std::invalid_argument& error) {
    EXPECT_NE(std::string(error.what()).find(GetParam().message), std::string::npos) << error.what();
  }
}

// Cases: one slot too few, the tall slot given a screen-sized picture, the scroller slot given
// slot 14's 96000 bytes, the last slot one byte short, and a component of 64. The last lambda
// names each test after its case.
INSTANTIATE_TEST_SUITE_P(
    BadSlots, ArchiveWriterRefuses,
    testing::Values(BadSet{"SixteenSlots", [](auto& s) { s.pop_back(); }, "got 16"},
                    BadSet{"TallSlotWithScreenPicture", [](auto& s) { s[14].picture.resize(64000); }, "slot 14"},
                    BadSet{"ScrollerSlotWithBandPicture", [](auto& s) { s[15].picture.resize(96000); }, "slot 15"},
                    BadSet{"ScreenSlotOneByteShort", [](auto& s) { s[16].picture.pop_back(); }, "slot 16"},
                    BadSet{"ComponentAbove63", [](auto& s) { s[3].palette[767] = 64; }, "slot 3"}),
    [](const testing::TestParamInfo<BadSet>& info) { return std::string(info.param.name); });

TEST(ArchiveWriter, WritesTheWholeFileAndNoTemporary) {
  const std::string path = testing::TempDir() + "archive_writer_test.dat";
  const std::vector<uint8_t> bytes = assembleArchive(syntheticSlots());
  writeArchiveFile(path, bytes);
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> back(std::istreambuf_iterator<char>(in), {});
  EXPECT_EQ(back, bytes);
  // After the write, no file named path + ".part" may be left beside the result.
  EXPECT_FALSE(std::ifstream(path + ".part").good());
  std::remove(path.c_str());
}

TEST(ArchiveWriter, UnwritablePlaceIsAnError) {
  // A folder that does not exist must give std::runtime_error rather than be created.
  EXPECT_THROW(writeArchiveFile(testing::TempDir() + "no/such/dir/vt.dat", {1, 2, 3}), std::runtime_error);
}

}  // namespace
