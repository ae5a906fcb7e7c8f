// morvane-capture when things go wrong: Ctrl+C or SIGTERM while ffmpeg has stopped reading, while
// it puts video and sound together, or while the show cannot end (on a terminal, where a child
// process probes the show's length), a full disk under an output folder holding the user's files
// or over an existing raw file, a frame's name taken by a folder of the user's, a folder that
// cannot be written, an ffmpeg that fails. Each ends in one line with status 1, removes only what
// the capture made, leaves the user's files as they were and leaves no process behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "support/guarded_run.h"
#include "support/run_program.h"
#include "tools/lib/xm_writer.h"

namespace fs = std::filesystem;

namespace {

const std::string userBytes = "the user's own file\n";
const std::string capture = std::string(MORVANE_BUILD_DIR) + "/morvane-capture";

// A song whose second order is weeks of machine time away: every row at the slowest speed and
// tempo, delayed fifteen times over, in a pattern that loops on itself fifteen times. The intro
// waits for that order, so the show cannot end.
std::string endlessSong() {
  xm::Module m;
  m.channels = 2;
  m.speed = 31;
  m.bpm = 32;
  for (int o = 0; o < 4; ++o) {
    m.orders.push_back(uint8_t(o));
    xm::Pattern p(256, 2);
    for (int r = 0; r < 256; ++r) p.at(r, 0) = {0, 0, 0, 0xE, 0xEF};
    p.at(0, 1) = {0, 0, 0, 0xE, 0x60};
    p.at(255, 1) = {0, 0, 0, 0xE, 0x6F};
    m.patterns.push_back(p);
  }
  const std::vector<uint8_t> bytes = xm::writeModule(m);
  return std::string(bytes.begin(), bytes.end());
}

class CaptureFailureTest : public ::testing::Test {
 public:
  void SetUp() override {
    dir_ = fs::path(::testing::TempDir()) / ("capture-failure-" + std::to_string(getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "bin");
    fs::create_directories(dir_ / "out");
  }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // A stand-in for ffmpeg on PATH that runs this shell script.
  void fakeFfmpeg(const std::string& script) const {
    writeFile(path("bin/ffmpeg"), "#!/bin/sh\n" + script + "\n");
    fs::permissions(path("bin/ffmpeg"), fs::perms::owner_all);
  }
  GuardedRun run(std::vector<std::string> args) const {
    GuardedRun r;
    r.program = capture;
    r.args = std::move(args);
    r.cwd = MORVANE_BUILD_DIR;
    return r;
  }
  // A data folder whose songs never let the show end.
  std::string endlessData() const {
    const std::string data = dataFolder("endless", {"intro.xm", "main.xm"});
    const std::string song = endlessSong();
    writeFile(data + "/intro.xm", song);
    writeFile(data + "/main.xm", song);
    return data;
  }
  fs::path dir_;
};

struct StopCase {
  const char* name;
  std::string ffmpeg;  // fake ffmpeg script; empty: the output needs none
  bool endless;        // the show cannot end
  bool terminal;       // stderr on a terminal: the length probe runs
  int signal;
  bool group;          // to the whole process group, as Ctrl+C on a terminal
  int pending;         // a signal pending when the capture starts
  std::string output;  // in out/
  std::vector<std::string> args;
};

TEST_F(CaptureFailureTest, AnInterruptEndsEveryCaptureAndLeavesNothing) {
  const std::string neverReads = "exec sleep 1000", readsAll = "exec cat >/dev/null";
  // The second run (-nostdin) puts video and sound together: it writes part of the output, then
  // Ctrl+C reaches the whole group while it works; it either dies of it or ends with status 0.
  const auto ctrlCWhileMuxing = [](const std::string& onInterrupt) {
    return "case \" $* \" in *\" -nostdin \"*) ;; *) exec cat >/dev/null ;; esac\n" + onInterrupt +
           "\nfor last; do :; done\necho partial >\"$last\"\nkill -INT 0\nsleep 1";
  };
  const std::vector<StopCase> cases = {
      {"ffmpeg stops reading, SIGTERM", neverReads, false, false, SIGTERM, false, 0, "a.mkv", {"--to", "30"}},
      {"ffmpeg stops reading, Ctrl+C on a terminal", neverReads, false, true, SIGINT, true, 0, "a.mkv", {}},
      {"endless show, SIGTERM on a terminal", readsAll, true, true, SIGTERM, false, 0, "a.mp4", {}},
      {"endless show, Ctrl+C on a terminal", readsAll, true, true, SIGINT, true, 0, "a.mp4", {}},
      {"endless show into a folder, SIGTERM on a terminal", "", true, true, SIGTERM, false, 0, "frames/", {}},
      {"Ctrl+C while muxing, ffmpeg dies of it",
       ctrlCWhileMuxing(""),
       false,
       false,
       0,
       false,
       0,
       "a.mp4",
       {"--to", "1"}},
      {"Ctrl+C while muxing, ffmpeg ends with 0",
       ctrlCWhileMuxing("trap 'exit 0' INT"),
       false,
       false,
       0,
       false,
       0,
       "a.mkv",
       {"--to", "1"}},
      {"SIGINT pending at start", "", false, false, 0, false, SIGINT, "frames/", {"--to", "2"}},
      {"endless show into a folder, the terminal closes (SIGHUP)", "", true, true, SIGHUP, true, 0, "frames/", {}},
      {"ffmpeg stops reading, Ctrl+\\ on a terminal", neverReads, false, true, SIGQUIT, true, 0, "a.mkv", {}},
      {"endless show, SIGQUIT", readsAll, true, false, SIGQUIT, false, 0, "a.mp4", {}},
      {"endless show, SIGHUP", readsAll, true, false, SIGHUP, false, 0, "a.mp4", {}},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(path("out"));
    fs::create_directories(path("out"));
    if (!c.ffmpeg.empty()) fakeFfmpeg(c.ffmpeg);
    // A video file made earlier must come through any interrupt as it was.
    const bool toFile = c.output.back() != '/';
    if (toFile) writeFile(path("out/" + c.output), userBytes);
    std::vector<std::string> args = c.args;
    args.push_back(path("out/" + c.output));
    GuardedRun r = run(args);
    r.pathPrefix = path("bin") + ":";
    if (c.endless) r.cwd = endlessData();
    r.terminal = c.terminal;
    r.signal = c.signal;
    r.signalAfterMs = 1500;
    r.signalGroup = c.group;
    r.pendingSignal = c.pending;
    r.killAfterMs = 30'000;
    const GuardedResult result = runGuarded(r);
    EXPECT_FALSE(result.hung);
    EXPECT_FALSE(result.groupLeft);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.find("morvane-capture: interrupted; nothing was written") != std::string::npos)
        << result.err;
    EXPECT_EQ(folderEntries(path("out")), toFile ? std::vector<std::string>{c.output} : std::vector<std::string>{});
    if (toFile) {
      EXPECT_EQ(readFile(path("out/" + c.output)), userBytes);
    }
  }
}

struct FailureCase {
  const char* name;
  std::function<std::vector<std::string>(CaptureFailureTest&)> setUp;  // returns the arguments
  long fileSizeLimit;
  bool unprivileged;
  std::string line;               // the one line; "{out}" stands for the out folder
  std::vector<std::string> left;  // what out/ holds afterwards
};

// One line, status 1, the user's files as they were and nothing else left.
TEST_F(CaptureFailureTest, AFailureIsOneLineAndTheUsersFilesSurvive) {
  const auto userFrames = [](CaptureFailureTest& t) {
    fs::create_directories(t.path("out/frames"));
    writeFile(t.path("out/frames/000000.png"), userBytes);
    writeFile(t.path("out/frames/morvane.wav"), userBytes);
    return std::vector<std::string>{
        "--from", "5", "--to", "6", "--sound", "rate=8000,mode=mono", t.path("out/frames/")};
  };
  // A folder of the user's under a frame's name: that frame cannot be moved in, so none is.
  const auto frameNameTaken = [userFrames](CaptureFailureTest& t) {
    std::vector<std::string> args = userFrames(t);
    fs::create_directories(t.path("out/frames/000001.png"));
    writeFile(t.path("out/frames/000001.png/mine"), userBytes);
    return args;
  };
  const auto userRaw = [](CaptureFailureTest& t) {
    writeFile(t.path("out/clip.rgb"), userBytes);
    return std::vector<std::string>{"--raw-video", "--from", "5", "--to", "6", t.path("out/clip.rgb")};
  };
  const auto readOnly = [](CaptureFailureTest& t) {
    chmod(t.path("out").c_str(), 0555);
    t.fakeFfmpeg("exec cat >/dev/null");
    return std::vector<std::string>{"--to", "1", t.path("out/clip.mkv")};
  };
  const auto brokenEncoder = [](CaptureFailureTest& t) {
    t.fakeFfmpeg("head -c 100000 >/dev/null\necho 'first line' >&2\necho 'encoder broke' >&2\nexit 3");
    return std::vector<std::string>{"--from", "5", "--to", "8", t.path("out/clip.mp4")};
  };
  const std::vector<FailureCase> cases = {
      {"a frame on a full disk",
       userFrames,
       5000,
       false,
       "cannot write {out}/frames/000000.png: File too large; nothing was written",
       {"frames"}},
      {"a frame's name taken by a folder",
       frameNameTaken,
       -1,
       false,
       "cannot write {out}/frames/000001.png: Is a directory; nothing was written",
       {"frames"}},
      {"raw video over a user's file on a full disk",
       userRaw,
       100'000,
       false,
       "cannot write {out}/clip.rgb: File too large; nothing was written",
       {"clip.rgb"}},
      {"a read-only folder", readOnly, -1, true, "cannot write {out}/clip.mkv: Permission denied", {}},
      {"ffmpeg fails",
       brokenEncoder,
       -1,
       false,
       "ffmpeg failed (exit status 3): encoder broke; nothing was written",
       {}},
  };
  const bool unprivileged = canRunUnprivileged();
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    fs::permissions(path("out"), fs::perms::owner_all, fs::perm_options::add);
    fs::remove_all(path("out"));
    fs::create_directories(path("out"));
    if (c.unprivileged && !unprivileged) {
      ADD_FAILURE() << "cannot run as an unprivileged user";
      continue;
    }
    GuardedRun r = run(c.setUp(*this));
    const std::vector<std::string> userEntries = folderEntries(path("out/frames"));
    r.pathPrefix = path("bin") + ":";
    r.fileSizeLimit = c.fileSizeLimit;
    r.unprivileged = c.unprivileged;
    const GuardedResult result = runGuarded(r);
    std::string line = "morvane-capture: " + c.line + "\n";
    if (const size_t at = line.find("{out}"); at != std::string::npos) line.replace(at, 5, path("out"));
    EXPECT_FALSE(result.hung);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, line);
    EXPECT_EQ(folderEntries(path("out")), c.left);
    if (fs::is_directory(path("out/frames"))) {
      EXPECT_EQ(folderEntries(path("out/frames")), userEntries);
      EXPECT_EQ(readFile(path("out/frames/000000.png")), userBytes);
      EXPECT_EQ(readFile(path("out/frames/morvane.wav")), userBytes);
    }
    if (fs::exists(path("out/clip.rgb"))) {
      EXPECT_EQ(readFile(path("out/clip.rgb")), userBytes);
    }
  }
}

// MORVANE_SOUND in the environment does not reach the captured show: the sound file is in the
// capture's own format, --sound or the default.
TEST_F(CaptureFailureTest, TheSoundSettingsComeFromTheCommandLineOnly) {
  const std::pair<std::vector<std::string>, int> cases[] = {{{}, 44100}, {{"--sound", "rate=22050"}, 22050}};
  for (const auto& [sound, rate] : cases) {
    SCOPED_TRACE(rate);
    fs::remove_all(path("out/frames"));
    std::vector<std::string> args = {"--from", "1", "--to", "1.5"};
    args.insert(args.end(), sound.begin(), sound.end());
    args.push_back(path("out/frames/"));
    GuardedRun r = run(args);
    r.env = {{"MORVANE_SOUND", "rate=8000,mode=mono"}};
    const GuardedResult result = runGuarded(r);
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string wav = readFile(path("out/frames/morvane.wav"));
    ASSERT_GT(wav.size(), 44u);
    EXPECT_EQ(uint8_t(wav[24]) | uint8_t(wav[25]) << 8 | uint8_t(wav[26]) << 16, rate);
  }
}

// The frames and the sound go into an existing folder all together or not at all: a folder
// where the sound file is to go is found before any of the user's frames is replaced.
TEST_F(CaptureFailureTest, AFolderCaptureReplacesNothingWhenOneFileCannotGoIn) {
  fs::create_directories(path("out/frames/morvane.wav"));
  for (int i = 0; i < 70; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%06d.png", i);
    writeFile(path("out/frames/") + name, userBytes);
  }
  GuardedRun r = run({"--from", "5", "--to", "6", "--sound", "rate=8000,mode=mono", path("out/frames")});
  const GuardedResult result = runGuarded(r);
  EXPECT_FALSE(result.hung);
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err, "morvane-capture: cannot write " + path("out/frames/morvane.wav") +
                            ": Is a directory; nothing was written\n");
  const std::vector<std::string> left = folderEntries(path("out/frames"));
  EXPECT_EQ(left.size(), 71u);
  for (const std::string& name : left) {
    if (name != "morvane.wav") {
      EXPECT_EQ(readFile(path("out/frames/") + name), userBytes) << name;
    }
  }
}

// The temporary files of an encoded capture have names of their own, made exclusively: files
// of the user's named like the output with ".part" endings are neither overwritten nor removed,
// whether the capture fails or not.
TEST_F(CaptureFailureTest, TheUsersFilesNamedLikeTemporaryOnesSurvive) {
  const std::vector<std::string> userParts = {"clip.mkv.part", "clip.mkv.sound.part", "clip.mkv.video.part"};
  const std::pair<std::string, int> encoders[] = {
      {"head -c 100000 >/dev/null\necho 'encoder broke' >&2\nexit 3", 1},
      // Takes the frames, then writes its output (the last argument) as a real one would.
      {"for last; do :; done\ncat >/dev/null\necho video >\"$last\"", 0},
  };
  for (const auto& [script, status] : encoders) {
    SCOPED_TRACE(status);
    fs::remove_all(path("out"));
    fs::create_directories(path("out"));
    for (const std::string& name : userParts) writeFile(path("out/" + name), userBytes);
    fakeFfmpeg(script);
    GuardedRun r = run({"--from", "5", "--to", "5.5", path("out/clip.mkv")});
    r.pathPrefix = path("bin") + ":";
    const GuardedResult result = runGuarded(r);
    EXPECT_FALSE(result.hung);
    EXPECT_EQ(result.status, status) << result.err;
    std::vector<std::string> expected = userParts;
    if (status == 0) expected.insert(expected.begin(), "clip.mkv");
    EXPECT_EQ(folderEntries(path("out")), expected);
    for (const std::string& name : userParts) EXPECT_EQ(readFile(path("out/" + name)), userBytes) << name;
  }
}

// An output named by a descriptor's path is written through that descriptor: appended to the
// file standard output points at, which keeps what it held.
TEST_F(CaptureFailureTest, RawVideoToStandardOutputAppendsToItsFile) {
  writeFile(path("out/video.rgb"), userBytes);
  const std::string command = "cd '" + std::string(MORVANE_BUILD_DIR) + "' && '" + capture +
                              "' --raw-video --from 5 --to 5.1 /dev/stdout >>'" + path("out/video.rgb") +
                              "' 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string video = readFile(path("out/video.rgb"));
  EXPECT_EQ(video.rfind(userBytes, 0), 0u);
  const size_t frameBytes = 320 * 240 * 3;
  EXPECT_GT(video.size(), userBytes.size());
  EXPECT_EQ((video.size() - userBytes.size()) % frameBytes, 0u);
  EXPECT_EQ(folderEntries(path("out")), std::vector<std::string>{"video.rgb"});
}

}  // namespace
