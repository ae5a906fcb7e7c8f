// The name a screenshot takes: the first morvane-NNN.png that nothing in the folder holds, where
// a file the run cannot read, a folder and a link that leads nowhere all hold their names.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "outputs/screenshot_name.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

enum class Entry { File, Unreadable, Folder, DanglingLink };

struct NameCase {
  const char* what;
  std::vector<Entry> taken;  // morvane-001.png, morvane-002.png, ... in this order
  std::string expected;
};

TEST(ScreenshotName, TheFirstNameNothingHoldsIsTaken) {
  const std::vector<NameCase> cases = {
      {"an empty folder", {}, "morvane-001.png"},
      {"two screenshots", {Entry::File, Entry::File}, "morvane-003.png"},
      {"a file that cannot be read", {Entry::Unreadable}, "morvane-002.png"},
      {"a folder", {Entry::Folder}, "morvane-002.png"},
      {"a link to nothing", {Entry::File, Entry::DanglingLink}, "morvane-003.png"},
  };
  const fs::path previous = fs::current_path();
  int n = 0;
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path dir = fs::path(::testing::TempDir()) /
                         ("screenshot-name-" + std::to_string(getpid()) + "-" + std::to_string(n++));
    fs::remove_all(dir);
    fs::create_directories(dir);
    for (size_t i = 0; i < c.taken.size(); ++i) {
      const std::string path = (dir / ("morvane-00" + std::to_string(i + 1) + ".png")).string();
      switch (c.taken[i]) {
        case Entry::File: writeFile(path, "an earlier screenshot"); break;
        case Entry::Unreadable:
          writeFile(path, "an earlier screenshot");
          chmod(path.c_str(), 0);
          break;
        case Entry::Folder: fs::create_directory(path); break;
        case Entry::DanglingLink: fs::create_symlink(dir / "nowhere", path); break;
      }
    }
    fs::current_path(dir);
    const std::string name = freeScreenshotName();
    fs::current_path(previous);
    EXPECT_EQ(name, c.expected);
    fs::remove_all(dir);
  }
}

}  // namespace
