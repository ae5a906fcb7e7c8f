// Data files for a host whose files may still be on their way: its wait runs before every open
// with the path asked for, so a file that arrives during the wait is opened, and one that never
// comes fails as a missing file does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/regular_file.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> waitedFor;
std::string arriving;  // the file the wait puts in place, empty: nothing arrives

void waitForArrival(const char* path) {
  waitedFor.emplace_back(path);
  if (!arriving.empty() && path == arriving) std::ofstream(arriving) << "song";
}

TEST(DataFileWait, AFileThatArrivesDuringTheWaitIsOpenedOneThatDoesNotIsMissing) {
  const fs::path dir = fs::temp_directory_path() / ("morvane-data-wait-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string comes = (dir / "main.xm").string(), never = (dir / "intro.xm").string();
  setBeforeDataFileOpen(waitForArrival);
  arriving = comes;

  std::FILE* f = openRegularFile(comes.c_str());
  ASSERT_NE(f, nullptr);
  char text[8] = {};
  EXPECT_EQ(std::fread(text, 1, sizeof text, f), 4u);
  EXPECT_STREQ(text, "song");
  std::fclose(f);
  errno = 0;
  EXPECT_EQ(openRegularFile(never.c_str()), nullptr);
  EXPECT_EQ(errno, ENOENT);
  EXPECT_EQ(waitedFor, (std::vector<std::string>{comes, never}));

  setBeforeDataFileOpen(nullptr);
  waitedFor.clear();
  f = openRegularFile(comes.c_str());
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  EXPECT_TRUE(waitedFor.empty()) << "without a wait the open goes on at once";
  fs::remove_all(dir);
}

}  // namespace
