// Data files that are not regular files: a FIFO (which would block the open for good), /dev/zero
// and /dev/urandom (which never end), a folder. Each is refused with the file's own message and
// status 1. A regular vt.dat plays whatever its bytes, also with bytes past its last slot; one that
// ends inside the slot the intro loads first fails there.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <map>
#include <random>

#include "archive/archive_layout.h"
#include "support/guarded_run.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

enum class Kind { Fifo, Zero, Random, Folder, Longer, Shorter, Noise };

struct DataCase {
  const char* file;
  Kind kind;
  std::string says;  // in the show's text
  int status;
  std::string why;  // on stderr, before the show reads its data: why the file cannot be read
};

TEST(DataFiles, OnlyARegularFileOfTheRightKindIsRead) {
  const std::string archive = "File corrupted/Missing: vt.dat";
  const auto notRegular = [](const char* file) {
    return "morvane: cannot read " + std::string(file) + " in the current folder: not a regular file\n";
  };
  const std::vector<DataCase> cases = {
      {"vt.dat", Kind::Fifo, archive, 1, notRegular("vt.dat")},
      {"vt.dat", Kind::Zero, archive, 1, notRegular("vt.dat")},
      {"vt.dat", Kind::Random, archive, 1, notRegular("vt.dat")},
      {"vt.dat", Kind::Folder, archive, 1, "morvane: cannot read vt.dat in the current folder: Is a directory\n"},
      {"vt.dat", Kind::Longer, "Shutdown code:0", 0, ""},
      {"vt.dat", Kind::Shorter, archive, 1, ""},
      {"vt.dat", Kind::Noise, "Shutdown code:0", 0, ""},
      {"intro.xm", Kind::Fifo, "Music error: cannot read the song file (intro.xm)", 1, notRegular("intro.xm")},
      {"intro.xm", Kind::Zero, "Music error: cannot read the song file (intro.xm)", 1, notRegular("intro.xm")},
      {"main.xm", Kind::Fifo, "Music error: cannot read the song file (main.xm)", 1, notRegular("main.xm")},
      {"main.xm", Kind::Random, "Music error: cannot read the song file (main.xm)", 1, notRegular("main.xm")},
  };
  int n = 0;
  for (const DataCase& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " case " + std::to_string(n));
    const std::string dir = dataFolder("data-file-" + std::to_string(n++), {c.file});
    const std::string path = dir + "/" + c.file;
    switch (c.kind) {
      case Kind::Fifo: ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); break;
      case Kind::Zero: fs::create_symlink("/dev/zero", path); break;
      case Kind::Random: fs::create_symlink("/dev/urandom", path); break;
      case Kind::Folder: fs::create_directory(path); break;
      case Kind::Longer:
        writeFile(path, readFile(std::string(MORVANE_BUILD_DIR) + "/vt.dat") + std::string(5000, '\x3f'));
        break;
      case Kind::Shorter: {
        const std::string bytes = readFile(std::string(MORVANE_BUILD_DIR) + "/vt.dat");
        writeFile(path, bytes.substr(0, bytes.size() - 1));
        break;
      }
      case Kind::Noise: {
        std::mt19937 random(20261213);
        std::string bytes(archiveFileBytes, '\0');
        for (char& b : bytes) b = char(random() & 0x3F);
        writeFile(path, bytes);
        break;
      }
    }
    GuardedRun run;
    run.program = MORVANE_PROGRAM;
    run.cwd = dir;
    run.env = {{"MORVANE_CLOCK", "virtual"}, {"MORVANE_SOUND", "rate=8000,mode=mono"}};
    const GuardedResult r = runGuarded(run);
    EXPECT_FALSE(r.hung);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(r.out.ends_with(c.says)) << r.out;
    EXPECT_EQ(r.err, c.why);
  }
}

// A song file followed by a huge amount of other bytes (here 64 GB, a sparse file that takes no
// room): only the module itself is read, so the show starts at once and plays as with the plain
// song, and a break that comes while the song loads is honoured.
TEST(DataFiles, BytesAfterTheSongAreNeverRead) {
  const std::string dir = dataFolder("trailing-bytes", {"intro.xm"});
  const std::string song = dir + "/intro.xm";
  fs::copy_file(std::string(MORVANE_BUILD_DIR) + "/intro.xm", song);
  fs::resize_file(song, fs::file_size(song) + (64ull << 30));
  struct Case {
    std::map<std::string, std::string> env;
    int signal;
  };
  const Case cases[] = {
      {{{"MORVANE_CLOCK", "virtual"}, {"MORVANE_KEYS", "3000"}, {"MORVANE_SOUND", "rate=8000,mode=mono"}}, 0},
      // In real time the song loads one second in; SIGTERM comes soon after.
      {{{"MORVANE_SOUND", "device=none"}}, SIGTERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal);
    GuardedRun run;
    run.program = MORVANE_PROGRAM;
    run.cwd = dir;
    run.env = c.env;
    run.signal = c.signal;
    run.signalAfterMs = 1300;
    const GuardedResult r = runGuarded(run);
    EXPECT_FALSE(r.hung);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.ends_with(endText(0))) << r.out;
  }
  fs::remove(song);
}

// Data the program cannot find is said on stderr before the show reads any, with the folders it
// looked in and MORVANE_DATA, beside the show's own message when it comes to the file: a missing
// main.xm, needed only after the intro, is said even by a run that a key ends in the intro.
TEST(DataFiles, WhatCannotBeFoundIsSaidAtOnceWithWhereItWasLookedFor) {
  struct Case {
    std::vector<std::string> leftOut;
    std::string missing;  // as the line names them
    std::string says;     // the end of the show's text
    int status;
  };
  const Case cases[] = {
      {{"vt.dat", "intro.xm", "main.xm"},
       "intro.xm, vt.dat and main.xm are",
       "Music error: cannot read the song file (intro.xm)",
       1},
      {{"main.xm"}, "main.xm is", endText(0), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    GuardedRun run;
    run.program = MORVANE_PROGRAM;
    run.cwd = dataFolder("missing-" + std::to_string(c.leftOut.size()), c.leftOut);
    run.env = {{"MORVANE_CLOCK", "virtual"}, {"MORVANE_KEYS", "3000"}, {"MORVANE_SOUND", "rate=8000,mode=mono"}};
    const GuardedResult r = runGuarded(run);
    EXPECT_FALSE(r.hung);
    EXPECT_EQ(r.status, c.status);
    EXPECT_TRUE(r.out.ends_with(c.says)) << r.out;
    EXPECT_TRUE(r.err.starts_with("morvane: " + c.missing + " in none of the data folders (the current folder, "))
        << r.err;
    EXPECT_TRUE(r.err.ends_with("; set MORVANE_DATA to the folder that holds " +
                                std::string(c.leftOut.size() == 1 ? "it" : "them") + "\n"))
        << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
}

}  // namespace
