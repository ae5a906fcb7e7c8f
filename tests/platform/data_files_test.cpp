// The data lookup: which folder's file is opened, for the settings and folders a user may have.
// The folder beside the executable is checked with an installed program (tests/install).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/data_files.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

// A scratch tree of folders, the process's current folder inside it and the lookup's settings
// replaced for the test; all put back afterwards.
class DataLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    freshTree();
    for (const char* name : names) {
      const char* v = std::getenv(name);
      if (v) before_[name] = v;
      unsetenv(name);
    }
  }
  void TearDown() override {
    fs::current_path(saved_);
    for (const char* name : names) {
      unsetenv(name);
      if (before_.count(name)) setenv(name, before_[name].c_str(), 1);
    }
  }
  // An empty scratch tree, with its folder "here" the current one.
  void freshTree() {
    fs::current_path(saved_);
    root_ = fs::path(dataFolder("lookup", {"vt.dat", "intro.xm", "main.xm"}));
    for (const char* dir : {"here", "data", "home", "xdg-home", "sys1", "sys2"}) fs::create_directories(root_ / dir);
    fs::current_path(root_ / "here");
  }
  // Puts a file named `name` into the folder `dir` (relative to the scratch tree).
  std::string put(const std::string& dir, const std::string& name = "vt.dat") {
    fs::create_directories(root_ / dir);
    writeFile((root_ / dir / name).string(), "x");
    return (root_ / dir / name).string();
  }
  std::string at(const std::string& dir) const { return (root_ / dir).string(); }

  static constexpr const char* names[] = {"MORVANE_DATA", "HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"};
  fs::path root_, saved_;
  std::map<std::string, std::string> before_;
};

TEST_F(DataLookup, TheFirstFolderThatHoldsTheFileWins) {
  struct Case {
    const char* what;
    std::vector<std::string> holders;  // folders of the scratch tree that hold vt.dat
    std::string expected;              // "" for the name itself (found nowhere)
  };
  const std::vector<Case> cases = {
      {"current folder before all", {"here", "data", "xdg-home/morvane", "sys1/morvane"}, "vt.dat"},
      {"MORVANE_DATA before XDG", {"data", "xdg-home/morvane", "sys1/morvane"}, "data/vt.dat"},
      {"XDG_DATA_HOME before XDG_DATA_DIRS", {"xdg-home/morvane", "sys1/morvane"}, "xdg-home/morvane/vt.dat"},
      {"XDG_DATA_DIRS in their order", {"sys1/morvane", "sys2/morvane"}, "sys1/morvane/vt.dat"},
      {"the last of XDG_DATA_DIRS", {"sys2/morvane"}, "sys2/morvane/vt.dat"},
      {"found nowhere: the name itself", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshTree();
    setenv("MORVANE_DATA", at("data").c_str(), 1);
    setenv("XDG_DATA_HOME", at("xdg-home").c_str(), 1);
    setenv("XDG_DATA_DIRS", (at("sys1") + ":" + at("sys2") + "/").c_str(), 1);
    for (const std::string& dir : c.holders) put(dir);
    const std::string path = dataFilePath("vt.dat");
    if (c.expected.empty() || c.expected == "vt.dat") {
      EXPECT_EQ(path, "vt.dat");  // opened in the current folder
    } else {
      EXPECT_EQ(fs::weakly_canonical(path), fs::weakly_canonical(root_ / c.expected));
    }
  }
}

TEST_F(DataLookup, UnsetXdgFoldersTakeTheirStandardDefaults) {
  setenv("HOME", at("home").c_str(), 1);
  const std::vector<std::string> folders = dataFolders();
  ASSERT_GE(folders.size(), 4u);
  EXPECT_EQ(folders.front(), ".");
  EXPECT_EQ(folders[folders.size() - 3], at("home") + "/.local/share/morvane");
  EXPECT_EQ(folders[folders.size() - 2], "/usr/local/share/morvane");
  EXPECT_EQ(folders.back(), "/usr/share/morvane");
  const std::string home = put("home/.local/share/morvane", "main.xm");
  EXPECT_EQ(dataFilePath("main.xm"), home);
}

TEST_F(DataLookup, TheInstallsOwnFolderComesAfterMorvaneDataAndBeforeXdg) {
  setenv("MORVANE_DATA", at("data").c_str(), 1);
  setenv("XDG_DATA_HOME", at("xdg-home").c_str(), 1);
  const std::vector<std::string> folders = dataFolders();
  ASSERT_GE(folders.size(), 4u);
  EXPECT_EQ(folders[1], at("data"));
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  EXPECT_EQ(folders[2], exe.parent_path().string() + "/../share/morvane");
  EXPECT_EQ(folders[3], at("xdg-home") + "/morvane");
}

TEST_F(DataLookup, RelativeOrEmptyXdgEntriesNameNoFolder) {
  // The XDG rules count only absolute folders; MORVANE_DATA may be relative to the current one.
  setenv("MORVANE_DATA", "../data", 1);
  setenv("XDG_DATA_HOME", "xdg-home", 1);
  setenv("XDG_DATA_DIRS", (std::string("::sys1:") + at("sys2")).c_str(), 1);
  put("here/xdg-home/morvane");
  put("here/sys1/morvane");
  const std::string sys2 = put("sys2/morvane");
  EXPECT_EQ(dataFilePath("vt.dat"), sys2);
  put("data");
  EXPECT_EQ(dataFilePath("vt.dat"), "../data/vt.dat");
}

TEST_F(DataLookup, AnEntryThatCannotBeReadStillEndsTheSearch) {
  // A folder or a FIFO of the name is opened (and refused with the show's message) rather than
  // passed over for another copy.
  setenv("MORVANE_DATA", at("data").c_str(), 1);
  put("data", "intro.xm");
  put("data", "main.xm");
  fs::create_directory(root_ / "here" / "intro.xm");
  ASSERT_EQ(mkfifo((root_ / "here" / "main.xm").c_str(), 0600), 0);
  EXPECT_EQ(dataFilePath("intro.xm"), "intro.xm");
  EXPECT_EQ(dataFilePath("main.xm"), "main.xm");
}

// What a person is told of the show's data files: those found nowhere together, with the folders
// looked in and MORVANE_DATA; one found where it cannot be read, with its own reason.
TEST_F(DataLookup, ProblemsSayWhereTheFilesWereLookedForOrWhyOneCannotBeRead) {
  struct Case {
    const char* what;
    std::vector<std::string> files;  // in the current folder; "name/" a folder of that name
    std::vector<std::string> expected;
  };
  const std::string folders = "(the current folder, " + at("home") + "/.local/share/morvane and " + at("sys1") +
                              "/morvane); set MORVANE_DATA to the folder that holds ";
  const std::vector<Case> cases = {
      {"all readable", {"intro.xm", "vt.dat", "main.xm"}, {}},
      {"one missing", {"intro.xm", "vt.dat"}, {"main.xm is in none of the data folders " + folders + "it"}},
      {"all missing", {}, {"intro.xm, vt.dat and main.xm are in none of the data folders " + folders + "them"}},
      {"a folder and a missing one",
       {"intro.xm/", "vt.dat"},
       {"main.xm is in none of the data folders " + folders + "it",
        "cannot read intro.xm in the current folder: Is a directory"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshTree();
    setenv("HOME", at("home").c_str(), 1);
    setenv("XDG_DATA_DIRS", at("sys1").c_str(), 1);
    for (const std::string& f : c.files) {
      if (f.ends_with('/')) {
        fs::create_directory(root_ / "here" / f);
      } else {
        put("here", f);
      }
    }
    std::vector<std::string> problems = dataFileProblems();
    // The install's own folder beside the test program is looked in too; it holds none of them.
    for (std::string& p : problems) {
      const std::string exe = fs::read_symlink("/proc/self/exe").parent_path().string() + "/../share/morvane, ";
      if (const size_t at = p.find(exe); at != std::string::npos) p.erase(at, exe.size());
    }
    EXPECT_EQ(problems, c.expected);
  }
  // Unreadable for its permissions (not as root, which reads it anyway).
  if (geteuid() != 0) {
    freshTree();
    put("here", "intro.xm");
    put("here", "main.xm");
    const std::string archive = put("sys1/morvane", "vt.dat");
    setenv("XDG_DATA_DIRS", at("sys1").c_str(), 1);
    chmod(archive.c_str(), 0);
    EXPECT_EQ(dataFileProblems(), std::vector<std::string>{"cannot read " + archive + ": Permission denied"});
  }
}

}  // namespace
