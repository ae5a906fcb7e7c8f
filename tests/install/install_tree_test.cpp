// An install into a temporary prefix: it holds the expected files, its program plays the show
// from any folder as the build's does, and it still does once the whole tree has been moved.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "install/installed_tree.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

class InstalledTree : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = scratchFolder("tree");
    prefix_ = root_ + "/prefix";
    const std::string failure = installInto(prefix_);
    ASSERT_EQ(failure, "") << "cmake --install failed";
    elsewhere_ = root_ + "/elsewhere";
    fs::create_directories(elsewhere_);
  }
  std::string root_, prefix_, elsewhere_;
};

TEST_F(InstalledTree, HoldsTheProgramsDataDesktopFilesAndManuals) {
  for (const std::string& file : installedFiles()) {
    EXPECT_TRUE(fs::is_regular_file(prefix_ + "/" + file)) << file;
  }
  for (const char* program : {"bin/morvane", "bin/morvane-capture"}) {
    struct stat st = {};
    ASSERT_EQ(stat((prefix_ + "/" + program).c_str(), &st), 0) << program;
    EXPECT_TRUE(st.st_mode & S_IXOTH) << program;
  }
  // Debian keeps games in games/: a relative link, so it survives a move of the tree.
  EXPECT_EQ(fs::read_symlink(prefix_ + "/games/morvane"), fs::path("../bin/morvane"));
  for (const char* data : {"vt.dat", "intro.xm", "main.xm", "VT.NFO"}) {
    EXPECT_EQ(readFile(prefix_ + "/share/morvane/" + data), readFile(std::string(MORVANE_BUILD_DIR) + "/" + data))
        << data;
  }
}

TEST_F(InstalledTree, PlaysTheShowFromAnotherFolderAsTheBuildDoes) {
  const TracedRun build = virtualRun("", dataFolder("build-run"));
  ASSERT_EQ(build.status, 0) << build.out;
  ASSERT_NE(build.trace.find("shutdown 0"), std::string::npos) << build.trace;

  const TracedRun installed = virtualRun(prefix_ + "/bin/morvane", elsewhere_);
  EXPECT_EQ(installed.status, build.status) << installed.out;
  EXPECT_EQ(installed.out, build.out);
  EXPECT_EQ(installed.trace, build.trace);

  // The whole tree moved elsewhere, started through the games/ link: its data is still found
  // from the program's own folder.
  const std::string moved = root_ + "/moved/to/another/place";
  fs::create_directories(fs::path(moved).parent_path());
  fs::rename(prefix_, moved);
  const TracedRun afterMove = virtualRun(moved + "/games/morvane", elsewhere_);
  EXPECT_EQ(afterMove.status, build.status) << afterMove.out;
  EXPECT_EQ(afterMove.trace, build.trace);
}

TEST_F(InstalledTree, TheCurrentFolderAndMorvaneDataComeBeforeTheInstallsOwnData) {
  // A damaged vt.dat (too short) where the show is started is the one read, as on the original:
  // the show stops at its first picture with the archive's message.
  writeFile(elsewhere_ + "/vt.dat", std::string(1000, '\0'));
  const TracedRun here = virtualRun(prefix_ + "/bin/morvane", elsewhere_);
  EXPECT_EQ(here.status, 1);
  EXPECT_NE(here.out.find("File corrupted/Missing: vt.dat"), std::string::npos) << here.out;

  // The same damaged file in MORVANE_DATA's folder, started from a folder without data.
  const std::string data = root_ + "/data";
  fs::create_directories(data);
  fs::rename(elsewhere_ + "/vt.dat", data + "/vt.dat");
  const TracedRun named = virtualRun(prefix_ + "/bin/morvane", elsewhere_, {{"MORVANE_DATA", data}});
  EXPECT_EQ(named.status, 1);
  EXPECT_NE(named.out.find("File corrupted/Missing: vt.dat"), std::string::npos) << named.out;

  // A song left out of MORVANE_DATA's folder is still found in the install's own.
  fs::remove(data + "/vt.dat");
  fs::copy_file(prefix_ + "/share/morvane/vt.dat", data + "/vt.dat");
  const TracedRun mixed = virtualRun(prefix_ + "/bin/morvane", elsewhere_, {{"MORVANE_DATA", data}});
  EXPECT_EQ(mixed.status, 0) << mixed.out;
  EXPECT_NE(mixed.trace.find("shutdown 0"), std::string::npos);
}

TEST_F(InstalledTree, TheXdgDataFoldersHoldDataForAProgramWithoutItsOwn) {
  // Only the program, copied away from its tree: the data comes from an XDG data folder.
  const std::string bin = root_ + "/lonely/bin";
  fs::create_directories(bin);
  fs::copy_file(prefix_ + "/bin/morvane", bin + "/morvane");
  fs::permissions(bin + "/morvane", fs::perms::owner_all);
  const std::string xdg = root_ + "/xdg";
  fs::create_directories(xdg);
  fs::rename(prefix_ + "/share/morvane", xdg + "/morvane");

  const TracedRun without = virtualRun(bin + "/morvane", elsewhere_);
  EXPECT_EQ(without.status, 1);
  EXPECT_NE(without.out.find("Music error: cannot read the song file (intro.xm)"), std::string::npos) << without.out;
  for (const auto& setting :
       {std::pair<std::string, std::string>{"XDG_DATA_DIRS", "/nonexistent:" + xdg}, {"XDG_DATA_HOME", xdg}}) {
    const TracedRun with = virtualRun(bin + "/morvane", elsewhere_, {setting});
    EXPECT_EQ(with.status, 0) << setting.first << ": " << with.out;
    EXPECT_NE(with.trace.find("shutdown 0"), std::string::npos) << setting.first;
  }
}

TEST_F(InstalledTree, TheCaptureFindsItsDataAsTheProgramDoes) {
  const ShellRun r = shell(
      "cd " + shellQuoted(elsewhere_) + " && env -i PATH=/usr/bin:/bin XDG_DATA_DIRS=/nonexistent " +
      shellQuoted(prefix_ + "/bin/morvane-capture") + " --from 10 --to 10.2 --raw-video /dev/null");
  EXPECT_EQ(r.status, 0) << r.output;
}

}  // namespace
