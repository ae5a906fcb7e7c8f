// The whole show in virtual time against golden values kept in the repository: its trace, the
// pictures seen at chosen moments (as colours, so the PNG encoder does not matter) and the mixed
// sound. Run with MORVANE_UPDATE_GOLDEN=1 to rewrite tests/golden/show.golden after a change
// that is meant to alter what the show looks or sounds like.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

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

TEST(GoldenShow, TraceFramesAndSoundAreAsRecorded) {
  const std::string dir = dataFolder("golden");
  std::filesystem::create_directories(dir + "/shots");
  ProgramOptions o;
  o.env = {{"MORVANE_CLOCK", "virtual"},
           {"MORVANE_TRACE", dir + "/trace.txt"},
           {"MORVANE_WAV", dir + "/show.wav"},
           {"MORVANE_SHOTS", dir + "/shots"},
           {"MORVANE_SHOT_AT", shotTimes}};
  o.cwd = dir;
  const ProgramRun run = runProgram(o);
  ASSERT_EQ(run.status, 0) << run.out << run.err;

  std::ostringstream actual;
  std::istringstream trace(readFile(dir + "/trace.txt"));
  for (std::string line; std::getline(trace, line);) actual << "trace " << line << "\n";
  std::istringstream times(shotTimes);
  for (std::string ms; std::getline(times, ms, ',');) {
    actual << "frame " << ms << " " << pictureHash(dir + "/shots/" + ms + ".png") << "\n";
  }
  const std::string wav = readFile(dir + "/show.wav");
  actual << "audio " << wav.size() << " " << hex(fnv1a(wav.data(), wav.size())) << "\n";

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

}  // namespace
