// Whatever song is put in place of intro.xm or main.xm, the show comes to an end in virtual time:
// songs that end early, skip the orders and rows the parts wait for, jump, loop or cannot play at
// all, and songs with random bytes written over their header, order table and patterns. Each run
// either reports the song in one line with status 1 or plays the whole show to shutdown code 0.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "support/run_program.h"
#include "tools/lib/xm_writer.h"

namespace {

// XM header fields (offsets into the file).
constexpr size_t songLengthOffset = 64;
constexpr size_t orderTableOffset = 80;
constexpr size_t headerEnd = 336;

// A silent song with one pattern per order, of the given row counts, at speed 3 and 150 BPM.
xm::Module songOf(const std::vector<int>& rowsPerOrder) {
  xm::Module m;
  m.channels = 2;
  m.speed = 3;
  m.bpm = 150;
  for (size_t i = 0; i < rowsPerOrder.size(); ++i) {
    m.orders.push_back(uint8_t(i));
    m.patterns.emplace_back(rowsPerOrder[i], m.channels);
  }
  return m;
}

std::vector<int> orders(int count, int rows, int lastRows) {
  std::vector<int> r(size_t(count), rows);
  r.back() = lastRows;
  return r;
}

std::string bytesOf(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

struct SongCase {
  const char* name;
  std::string bytes;
};

std::vector<SongCase> songCases() {
  std::vector<SongCase> cases;
  for (int last : {1, 8, 64, 200}) {
    cases.push_back({"", bytesOf(xm::writeModule(songOf(orders(6, 64, last))))});
  }
  cases[0].name = "last pattern of 1 row";
  cases[1].name = "last pattern of 8 rows";
  cases[2].name = "last pattern of 64 rows";
  cases[3].name = "last pattern of 200 rows";
  cases.push_back({"one order of one row", bytesOf(xm::writeModule(songOf({1})))});
  {
    std::vector<uint8_t> b = xm::writeModule(songOf({64}));
    b[songLengthOffset] = b[songLengthOffset + 1] = 0;
    cases.push_back({"zero orders", bytesOf(b)});
  }
  {
    std::vector<int> rows(30, 64);
    rows[11] = 16;
    cases.push_back({"order 11 of 16 rows", bytesOf(xm::writeModule(songOf(rows)))});
  }
  {
    xm::Module m = songOf(std::vector<int>(30, 64));
    m.patterns[10].at(20, 0).effect = 0xB;
    m.patterns[10].at(20, 0).param = 12;
    cases.push_back({"jump from order 10 to 12", bytesOf(xm::writeModule(m))});
  }
  {
    xm::Module m = songOf(std::vector<int>(8, 64));
    m.patterns[7].at(63, 0).effect = 0xB;
    m.patterns[7].at(63, 0).param = 0;
    cases.push_back({"loop back to order 0", bytesOf(xm::writeModule(m))});
  }
  {
    xm::Module m = songOf(std::vector<int>(30, 64));
    for (int o = 0; o < 30; ++o) {
      m.patterns[size_t(o)].at(8, 1).effect = 0xD;
      m.patterns[size_t(o)].at(8, 1).param = 0x60;  // decimal digits: row 60
    }
    cases.push_back({"break into row 60 of the next order", bytesOf(xm::writeModule(m))});
  }
  return cases;
}

struct Outcome {
  bool ok;
  std::string why;
};

// The end of a run: a song that cannot be played is reported in one line with status 1;
// otherwise the whole show plays and ends with shutdown code 0.
Outcome judge(const ProgramRun& run) {
  if (run.killed) return {false, "did not end within the time limit"};
  if (run.status == 0 && run.out.ends_with("Shutdown code:0")) return {true, ""};
  if (run.status == 1 && run.out.find("Music error: ") != std::string::npos &&
      run.out.find("Shutdown code") == std::string::npos && run.err.empty()) {
    return {true, ""};
  }
  return {false, "status " + std::to_string(run.status) + ", output ends \"" +
                     run.out.substr(run.out.size() > 80 ? run.out.size() - 80 : 0) + "\", errors \"" + run.err + "\""};
}

ProgramRun runWithSong(const std::string& folderName, const std::string& which, const std::string& bytes,
                       const std::map<std::string, std::string>& env = {}) {
  const std::string folder = dataFolder(folderName, {which});
  writeFile(folder + "/" + which, bytes);
  ProgramOptions o;
  o.env = env;
  o.env["MORVANE_CLOCK"] = "virtual";
  o.cwd = folder;
  o.killAfterMs = 120'000;
  return runProgram(o);
}

TEST(AnySong, EveryWaitOfTheShowEndsWhateverTheSongDoes) {
  const std::vector<SongCase> cases = songCases();
  int n = 0;
  for (const SongCase& c : cases) {
    for (const char* which : {"intro.xm", "main.xm"}) {
      const ProgramRun run = runWithSong("song-" + std::to_string(n++), which, c.bytes);
      const Outcome o = judge(run);
      EXPECT_TRUE(o.ok) << c.name << " as " << which << ": " << o.why;
      // These songs all load: the show plays through.
      EXPECT_TRUE(run.out.ends_with("Shutdown code:0")) << c.name << " as " << which;
    }
  }
}

// Random bytes over the parts of an XM file that steer playback: the header fields, the order
// table and the pattern data (up to the first instrument). Seeded, so every run tries the same
// cases.
class MutatedSong : public ::testing::TestWithParam<const char*> {};

TEST_P(MutatedSong, EndsWithAReportOrTheWholeShow) {
  const char* which = GetParam();
  const int cases = 120;
  std::mt19937 random(which[0] == 'i' ? 20261213 : 20261214);
  int played = 0, refused = 0;
  const std::string original = readFile(std::string(MORVANE_BUILD_DIR) + "/" + which);
  ASSERT_GT(original.size(), headerEnd + 9);
  // The pattern data begins after the header; find the end of the patterns by their sizes.
  size_t patternsEnd = headerEnd;
  const int patternCount = uint8_t(original[70]) | uint8_t(original[71]) << 8;
  for (int p = 0; p < patternCount && patternsEnd + 9 <= original.size(); ++p) {
    const size_t headerLength = uint8_t(original[patternsEnd]) | uint8_t(original[patternsEnd + 1]) << 8;
    const size_t dataLength = uint8_t(original[patternsEnd + 7]) | uint8_t(original[patternsEnd + 8]) << 8;
    patternsEnd += headerLength + dataLength;
  }
  ASSERT_LE(patternsEnd, original.size());
  for (int i = 0; i < cases; ++i) {
    std::string bytes = original;
    const int region = i % 3;
    const int count = 1 + int(random() % 8);
    for (int k = 0; k < count; ++k) {
      size_t at;
      if (region == 0) {
        at = 60 + random() % (orderTableOffset - 60);  // header fields from the header size on
      } else if (region == 1) {
        at = orderTableOffset + random() % (headerEnd - orderTableOffset);
      } else {
        at = headerEnd + random() % (patternsEnd - headerEnd);
      }
      bytes[at] = char(random() & 0xFF);
    }
    // A low mixing rate keeps the many runs short; the timing of the song is the same.
    const ProgramRun run = runWithSong(std::string("mutated-") + which + "-" + std::to_string(i), which, bytes,
                                       {{"MORVANE_SOUND", "rate=8000,mode=mono"}});
    const Outcome o = judge(run);
    EXPECT_TRUE(o.ok) << which << " case " << i << ": " << o.why;
    (run.status == 0 ? played : refused) += 1;
  }
  // A good share of the changed songs must still load, or the cases would not reach playback.
  EXPECT_GT(played, cases / 4) << refused << " refused";
}

INSTANTIATE_TEST_SUITE_P(Songs, MutatedSong, ::testing::Values("intro.xm", "main.xm"));

}  // namespace
