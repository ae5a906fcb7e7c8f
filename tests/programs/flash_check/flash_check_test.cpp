// morvane-flash-check over the whole show: as drawn, the spans over the limits are the ones the
// README's flashing notice names; with reduced flashing no second is over the limits.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <set>
#include <sstream>
#include <string>

#include "support/run_program.h"

namespace {

// What the check prints (standard output and error), run from the build folder; `settings`,
// `flashing` and `redirect` go into its shell command line. Measuring only the show as drawn
// takes a third of the time of both readings, so the tests that need no reduced figures use it.
std::string runFlashCheck(const std::string& settings = "", const std::string& flashing = "both",
                          const std::string& redirect = "2>&1") {
  const std::string command = std::string("cd '") + MORVANE_BUILD_DIR + "' && " + settings +
                              " ./morvane-flash-check --flashing " + flashing + " " + redirect;
  return shellOutput(command);
}

// Length of an "m:ss" time at `at` (digits, a colon, two digits), or 0.
size_t timeAt(const std::string& text, size_t at) {
  size_t i = at;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  if (i == at || i + 3 > text.size() || text[i] != ':') return 0;
  if (!std::isdigit(static_cast<unsigned char>(text[i + 1])) || !std::isdigit(static_cast<unsigned char>(text[i + 2])))
    return 0;
  return i + 3 - at;
}

// The "m:ss-m:ss" spans in `text`.
std::set<std::string> spansIn(const std::string& text) {
  std::set<std::string> spans;
  for (size_t at = 0; at < text.size(); ++at) {
    if (at > 0 && std::isdigit(static_cast<unsigned char>(text[at - 1]))) continue;
    const size_t from = timeAt(text, at);
    if (from == 0 || at + from >= text.size() || text[at + from] != '-') continue;
    const size_t to = timeAt(text, at + from + 1);
    if (to == 0) continue;
    spans.insert(text.substr(at, from + 1 + to));
    at += from + to;
  }
  return spans;
}

// The README's notice: its first quoted paragraph.
std::string readmeNotice() {
  std::istringstream readme(readFile(std::string(MORVANE_SOURCE_DIR) + "/README.md"));
  std::string notice;
  bool in = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.rfind(">", 0) == 0) {
      in = true;
      notice += line + "\n";
    } else if (in) {
      break;
    }
  }
  return notice;
}

TEST(FlashCheck, FindsTheReadmesSpansAndNoneWithReducedFlashing) {
  const std::string out = runFlashCheck();
  const size_t full = out.find("full flashing:"), reduced = out.find("reduced flashing:");
  ASSERT_NE(full, std::string::npos) << out;
  ASSERT_NE(reduced, std::string::npos) << out;
  const std::set<std::string> found = spansIn(out.substr(full, reduced - full));
  EXPECT_FALSE(found.empty()) << out;
  const std::string notice = readmeNotice();
  EXPECT_EQ(found, spansIn(notice)) << "the README's notice:\n" << notice << "the check:\n" << out;
  EXPECT_NE(out.find("reduced flashing: no second over the limits", reduced), std::string::npos) << out;
}

// The check measures the show as it is: the sound settings meant for a live run (a rate that
// changes the song's timing) do not reach it.
TEST(FlashCheck, MeasuresTheSameShowWhateverTheSoundSettings) {
  const std::string plain = runFlashCheck("", "full");
  ASSERT_NE(plain.find("refreshes"), std::string::npos) << plain;
  EXPECT_EQ(runFlashCheck("MORVANE_SOUND=rate=8000,mode=mono", "full"), plain);
}

// The report is the check's whole answer: one that cannot be written is one line and status 1.
TEST(FlashCheck, AReportThatCannotBeWrittenIsOneLineAndStatusOne) {
  EXPECT_EQ(runFlashCheck("", "full", "2>&1 >/dev/full; echo \"status $?\""),
            "morvane-flash-check: cannot write the report to standard output: No space left on device\nstatus 1\n");
}

// A command line the check does not take is one line that says what is wrong, and status 1.
TEST(FlashCheck, ABadCommandLineSaysWhatIsWrong) {
  const struct {
    const char* args;
    const char* line;
  } cases[] = {
      {"--flashing", "--flashing needs a value: full, reduced or both"},
      {"--flashing maybe", "--flashing must be full, reduced or both (got \"maybe\")"},
      {"--flash", "unknown argument \"--flash\" (see -h)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shellOutput(std::string("cd '") + MORVANE_BUILD_DIR + "' && ./morvane-flash-check " + c.args +
                          " 2>&1; echo \"status $?\""),
              std::string("morvane-flash-check: ") + c.line + "\nstatus 1\n")
        << c.args;
  }
}

}  // namespace
