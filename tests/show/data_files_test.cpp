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
};

TEST(DataFiles, OnlyARegularFileOfTheRightKindIsRead) {
  const std::string archive = "File corrupted/Missing: vt.dat";
  const std::vector<DataCase> cases = {
      {"vt.dat", Kind::Fifo, archive, 1},
      {"vt.dat", Kind::Zero, archive, 1},
      {"vt.dat", Kind::Random, archive, 1},
      {"vt.dat", Kind::Folder, archive, 1},
      {"vt.dat", Kind::Longer, "Shutdown code:0", 0},
      {"vt.dat", Kind::Shorter, archive, 1},
      {"vt.dat", Kind::Noise, "Shutdown code:0", 0},
      {"intro.xm", Kind::Fifo, "Music error: cannot read the song file (intro.xm)", 1},
      {"intro.xm", Kind::Zero, "Music error: cannot read the song file (intro.xm)", 1},
      {"main.xm", Kind::Fifo, "Music error: cannot read the song file (main.xm)", 1},
      {"main.xm", Kind::Random, "Music error: cannot read the song file (main.xm)", 1},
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
    EXPECT_EQ(r.err, "");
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

}  // namespace
