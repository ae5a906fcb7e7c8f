// The whole show in virtual time against golden values kept in the repository: its trace, the
// pictures seen at chosen moments (as colours, so the PNG encoder does not matter) and the mixed
// sound. Run with MORVANE_UPDATE_GOLDEN=1 to rewrite tests/golden/show.golden after a change
// that is meant to alter what the show looks or sounds like.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "platform/show_moment.h"
#include "support/run_program.h"

namespace {

// One moment in every stretch of the show, intro to closing image.
const char* const shotTimes = "6000,13000,22000,30000,39000,45000,50500,60000,70000,80000,90000,100000,"
                              "105000,115000,125000,133000,140000,150000,160000,170000,185000,195000";

uint64_t fnv1a(const void* data, size_t size, uint64_t h = 1469598103934665603ull) {
  const auto* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

std::string hex(uint64_t v) {
  char s[17];
  std::snprintf(s, sizeof s, "%016llx", static_cast<unsigned long long>(v));
  return s;
}

// The picture as 8-bit red, green and blue, hashed.
std::string pictureHash(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return "unreadable";
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return "unreadable";
  return std::to_string(image.width) + "x" + std::to_string(image.height) + ":" + hex(fnv1a(rgb.data(), rgb.size()));
}

// A virtual run in a folder of its own, as the golden file's lines: "trace ...", "frame <ms>
// <picture>", "audio <bytes> <hash>". `start` is MORVANE_START (empty: none).
std::string goldenLines(const std::string& name, const std::string& start, ProgramRun& run) {
  const std::string dir = dataFolder(name);
  std::filesystem::create_directories(dir + "/shots");
  ProgramOptions o;
  o.env = {{"MORVANE_CLOCK", "virtual"},
           {"MORVANE_TRACE", dir + "/trace.txt"},
           {"MORVANE_WAV", dir + "/show.wav"},
           {"MORVANE_SHOTS", dir + "/shots"},
           {"MORVANE_SHOT_AT", shotTimes}};
  if (!start.empty()) o.env["MORVANE_START"] = start;
  o.cwd = dir;
  run = runProgram(o);

  std::ostringstream actual;
  std::istringstream trace(readFile(dir + "/trace.txt"));
  for (std::string line; std::getline(trace, line);) actual << "trace " << line << "\n";
  std::istringstream times(shotTimes);
  for (std::string ms; std::getline(times, ms, ',');) {
    actual << "frame " << ms << " " << pictureHash(dir + "/shots/" + ms + ".png") << "\n";
  }
  const std::string wav = readFile(dir + "/show.wav");
  actual << "audio " << wav.size() << " " << hex(fnv1a(wav.data(), wav.size())) << "\n";
  return actual.str();
}

TEST(GoldenShow, TraceFramesAndSoundAreAsRecorded) {
  ProgramRun run;
  const std::string lines = goldenLines("golden", "", run);
  ASSERT_EQ(run.status, 0) << run.out << run.err;
  std::ostringstream actual;
  actual << lines;

  const std::string goldenPath = std::string(MORVANE_SOURCE_DIR) + "/tests/golden/show.golden";
  const char* update = std::getenv("MORVANE_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    writeFile(goldenPath, actual.str());
    GTEST_SKIP() << "rewrote " << goldenPath;
  }
  const std::string golden = readFile(goldenPath);
  ASSERT_FALSE(golden.empty()) << "no golden values: run with MORVANE_UPDATE_GOLDEN=1";
  // Line by line, so a failure names the first moment that differs.
  std::istringstream want(golden), got(actual.str());
  std::string w, g;
  int line = 0;
  while (std::getline(want, w)) {
    ++line;
    ASSERT_TRUE(std::getline(got, g)) << "line " << line << ": missing, expected \"" << w << "\"";
    ASSERT_EQ(g, w) << "line " << line;
  }
  EXPECT_FALSE(std::getline(got, g)) << "extra line: " << g;
}

// A run started later in the show (MORVANE_START) gets there in virtual time and goes on: in
// virtual time everything it writes equals the whole run's, on the whole run's clock: the trace
// (every part, also those passed on the way), the pictures from the start on and the mixed sound.
TEST(GoldenShow, ARunStartedAtAnyMomentWritesWhatTheWholeRunWrites) {
  const std::string golden = readFile(std::string(MORVANE_SOURCE_DIR) + "/tests/golden/show.golden");
  ASSERT_FALSE(golden.empty());
  // Every part's entry (to the millisecond the trace gives, so just before it), and moments
  // inside parts, on a refresh and between refreshes, in both ways of writing them.
  std::vector<std::string> starts = {"45.5", "1:53.25", "130", "2:10.000001", "199.5"};
  std::istringstream lines(golden);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream l(line);
    std::string kind, event;
    long ms = 0;
    l >> kind >> ms >> event;
    if (kind == "trace" && event == "enter") {
      starts.push_back(std::to_string(ms / 1000) + "." + std::to_string(1000 + ms % 1000).substr(1));
    }
  }
  ASSERT_EQ(starts.size(), 5u + 11u);
  ProgramRun whole;
  const std::string expected = goldenLines("start-whole", "", whole);
  ASSERT_EQ(whole.status, 0) << whole.err;
  for (const std::string& start : starts) {
    ProgramRun run;
    const std::string actual = goldenLines("start-" + start, start, run);
    EXPECT_EQ(run.status, 0) << start << ": " << run.err;
    EXPECT_EQ(run.out, whole.out) << "the console text, starting at " << start;
    EXPECT_EQ(run.err, "") << start;
    // Pictures before the start are not what a late start promises: they are left out.
    std::istringstream want(expected), got(actual);
    int64_t startNs = 0;
    ASSERT_TRUE(parseShowMoment(start, startNs));
    for (std::string w, g; std::getline(want, w);) {
      ASSERT_TRUE(std::getline(got, g)) << start << ": missing \"" << w << "\"";
      long ms = 0;
      if (w.rfind("frame ", 0) == 0 && (ms = std::stol(w.substr(6))) * 1'000'000 < startNs) continue;
      EXPECT_EQ(g, w) << "starting at " << start;
    }
  }
}

}  // namespace
