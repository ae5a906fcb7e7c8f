// morvane-flash-check over the whole show: as drawn, the spans over the limits are the ones the
// README's flashing notice names; with reduced flashing no second is over the limits.
#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "support/run_program.h"

namespace {

std::string runFlashCheck() {
  const std::string command = std::string("cd '") + MORVANE_BUILD_DIR + "' && ./morvane-flash-check --flashing both 2>&1";
  std::string out;
  if (std::FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    pclose(pipe);
  }
  return out;
}

// The "m:ss-m:ss" spans in `text`.
std::set<std::string> spansIn(const std::string& text) {
  std::set<std::string> spans;
  static const std::regex span(R"(\b\d+:\d\d-\d+:\d\d\b)");
  for (std::sregex_iterator it(text.begin(), text.end(), span), end; it != end; ++it) spans.insert(it->str());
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

}  // namespace
