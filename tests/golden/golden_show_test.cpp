// The whole show in virtual time against golden values kept in the repository: its trace and
// mixed sound in tests/golden/show.golden, and the pictures seen at chosen moments as
// tests/golden/frames/<ms>.png, compared pixel by pixel as colours (so the PNG encoder does not
// matter). A picture that differs is written beside a difference picture in the run's folder
// under the test temp directory, and the failure names both files and the count of differing
// pixels. After a change that is meant to alter what the show looks or sounds like, one switch
// rewrites show.golden and the golden pictures together (pictures whose colours did not change
// keep their files; those of moments no longer shot are removed):
//   cd build && MORVANE_UPDATE_GOLDEN=1 ./tests/test_golden
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "golden/golden_pictures.h"
#include "platform/show_moment.h"
#include "support/run_program.h"

namespace {

namespace fs = std::filesystem;

// One moment in every stretch of the show, intro to closing image.
const char* const shotTimes =
    "6000,13000,22000,30000,39000,45000,50500,60000,70000,80000,90000,100000,"
    "105000,115000,125000,133000,140000,150000,160000,170000,185000,195000";

const std::string goldenDir = std::string(MORVANE_SOURCE_DIR) + "/tests/golden";

std::vector<std::string> shotMoments() {
  std::vector<std::string> moments;
  std::istringstream times(shotTimes);
  for (std::string ms; std::getline(times, ms, ',');) moments.push_back(ms);
  return moments;
}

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

// A virtual run in a folder of its own, with its pictures at the shot moments in <dir>/shots.
struct VirtualRun {
  std::string dir;
  ProgramRun run;
  std::string lines;  // as in the golden file: "trace ..." lines, then "audio <bytes> <hash>"
};

// `start` is MORVANE_START (empty: none).
VirtualRun runVirtually(const std::string& name, const std::string& start) {
  VirtualRun v;
  v.dir = dataFolder(name);
  fs::create_directories(v.dir + "/shots");
  ProgramOptions o;
  o.env = {{"MORVANE_CLOCK", "virtual"},
           {"MORVANE_TRACE", v.dir + "/trace.txt"},
           {"MORVANE_WAV", v.dir + "/show.wav"},
           {"MORVANE_SHOTS", v.dir + "/shots"},
           {"MORVANE_SHOT_AT", shotTimes}};
  if (!start.empty()) o.env["MORVANE_START"] = start;
  o.cwd = v.dir;
  v.run = runProgram(o);

  std::ostringstream lines;
  std::istringstream trace(readFile(v.dir + "/trace.txt"));
  for (std::string line; std::getline(trace, line);) lines << "trace " << line << "\n";
  const std::string wav = readFile(v.dir + "/show.wav");
  lines << "audio " << wav.size() << " " << hex(fnv1a(wav.data(), wav.size())) << "\n";
  v.lines = lines.str();
  return v;
}

// The first line where `got` differs from `want`, so a failure names the first moment that
// differs; empty when they are the same.
std::string firstDifference(const std::string& want, const std::string& got) {
  std::istringstream w(want), g(got);
  std::string wl, gl;
  for (int line = 1;; ++line) {
    const bool hasWant = static_cast<bool>(std::getline(w, wl));
    const bool hasGot = static_cast<bool>(std::getline(g, gl));
    if (!hasWant && !hasGot) return "";
    if (!hasGot) return "line " + std::to_string(line) + ": missing, expected \"" + wl + "\"";
    if (!hasWant) return "line " + std::to_string(line) + ": extra \"" + gl + "\"";
    if (gl != wl) return "line " + std::to_string(line) + ": \"" + gl + "\", expected \"" + wl + "\"";
  }
}

// Rewrites show.golden and the golden pictures from a run. A picture whose colours are unchanged
// keeps its file; golden pictures of moments no longer shot are removed.
void updateGolden(const VirtualRun& v) {
  writeFile(goldenDir + "/show.golden", v.lines);
  const std::string frames = goldenDir + "/frames";
  fs::create_directories(frames);
  std::set<std::string> kept;
  for (const std::string& ms : shotMoments()) {
    const std::string golden = frames + "/" + ms + ".png";
    kept.insert(golden);
    RgbPicture shot, old;
    std::string error;
    ASSERT_TRUE(readRgbPng(v.dir + "/shots/" + ms + ".png", shot, error)) << error;
    if (readRgbPng(golden, old, error) && old.width == shot.width && old.height == shot.height && old.rgb == shot.rgb) {
      continue;
    }
    ASSERT_TRUE(writeSmallPng(golden, shot, error)) << error;
  }
  for (const auto& entry : fs::directory_iterator(frames)) {
    if (entry.path().extension() == ".png" && !kept.count(entry.path().string())) fs::remove(entry.path());
  }
}

TEST(GoldenShow, TraceFramesAndSoundAreAsRecorded) {
  const VirtualRun v = runVirtually("golden", "");
  ASSERT_EQ(v.run.status, 0) << v.run.out << v.run.err;

  const char* update = std::getenv("MORVANE_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    updateGolden(v);
    GTEST_SKIP() << "rewrote " << goldenDir << "/show.golden and " << goldenDir << "/frames";
  }
  // Every moment's picture, so that each one that changed can be seen.
  std::set<std::string> shot;
  for (const std::string& ms : shotMoments()) {
    const std::string golden = goldenDir + "/frames/" + ms + ".png";
    shot.insert(golden);
    const std::string mismatch = comparePngPictures(golden, v.dir + "/shots/" + ms + ".png", v.dir + "/mismatch/" + ms);
    EXPECT_TRUE(mismatch.empty()) << "the picture at " << ms << " ms: " << mismatch
                                  << " (MORVANE_UPDATE_GOLDEN=1 rewrites the golden values)";
  }
  std::error_code noFolder;  // every comparison above has named the missing pictures
  for (const auto& entry : fs::directory_iterator(goldenDir + "/frames", noFolder)) {
    EXPECT_TRUE(entry.path().extension() != ".png" || shot.count(entry.path().string()))
        << entry.path() << " is not one of the moments shot (MORVANE_UPDATE_GOLDEN=1 removes it)";
  }
  const std::string golden = readFile(goldenDir + "/show.golden");
  ASSERT_FALSE(golden.empty()) << "no golden values: run with MORVANE_UPDATE_GOLDEN=1";
  const std::string difference = firstDifference(golden, v.lines);
  EXPECT_TRUE(difference.empty()) << "show.golden, " << difference;
}

// A run started later in the show (MORVANE_START) gets there in virtual time and goes on: in
// virtual time everything it writes equals the whole run's, on the whole run's clock: the trace
// (every part, also those passed on the way), the pictures from the start on and the mixed sound.
TEST(GoldenShow, ARunStartedAtAnyMomentWritesWhatTheWholeRunWrites) {
  const std::string golden = readFile(goldenDir + "/show.golden");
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
  const VirtualRun whole = runVirtually("start-whole", "");
  ASSERT_EQ(whole.run.status, 0) << whole.run.err;
  for (const std::string& start : starts) {
    const VirtualRun v = runVirtually("start-" + start, start);
    EXPECT_EQ(v.run.status, 0) << start << ": " << v.run.err;
    EXPECT_EQ(v.run.out, whole.run.out) << "the console text, starting at " << start;
    EXPECT_EQ(v.run.err, "") << start;
    const std::string difference = firstDifference(whole.lines, v.lines);
    EXPECT_TRUE(difference.empty()) << "the trace and sound, starting at " << start << ": " << difference;
    // Pictures before the start are not what a late start promises: they are left out.
    int64_t startNs = 0;
    ASSERT_TRUE(parseShowMoment(start, startNs));
    for (const std::string& ms : shotMoments()) {
      if (std::stol(ms) * 1'000'000 < startNs) continue;
      const std::string shot = "/shots/" + ms + ".png";
      const std::string mismatch = comparePngPictures(whole.dir + shot, v.dir + shot, v.dir + "/mismatch/" + ms);
      EXPECT_TRUE(mismatch.empty()) << "the picture at " << ms << " ms, starting at " << start << ": " << mismatch;
    }
  }
}

}  // namespace
