// The show's sound live, through a real PulseAudio server with a null sink, recorded at the sink:
// what is heard is what the virtual run mixes, the song position the show reads is the row being
// heard, a suspended sink holds the show and lets it go on in step, and an ended server leaves
// the show playing on in silence. Also the one-line words about missing sound devices.
//
// These tests need pulseaudio and pactl (./test.sh installs them and starts a server); they are
// skipped, with the reason, only where no server can be started.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "programs/live_sound/live_report.h"
#include "support/pulse_server.h"
#include "support/run_program.h"
#include "tools/lib/score.h"
#include "tools/lib/xm_writer.h"

namespace {

// The intro song for these tests: rows of 50 ms, an order 1 of 12.8 s, so the intro's wait for
// order 2 (from 12.2 s of show time on) reads the position row by row until order 2 begins near
// 17 s. Noise, a pad and a changing lead make every stretch of the sound unlike any other.
const char* const testSong = R"(
song "live test"
speed 3
bpm 150
channels 3
instrument 1 "hat"  hat  decay=0.08 length=0.3 seed=9 level=0.5 volume=40 pan=60
instrument 2 "pad"  pad  voices=3 level=0.4 volume=30 env=0:64 sustain=0
instrument 3 "lead" lead width=0.3 level=0.4 volume=40 pan=200 env=0:64,20:30,60:0
pattern a 64
fill 64
at 0-63:     C-4 01
at 0,32:     | C-3 02
at 0-60/4:   | | A-4 03
at 2-62/4:   | | E-5 03
end
pattern b 256
fill 256
at 0-255:    C-4 01
at 0-255/7:  C-4 01 v20
at 0,64,128,192: | F-3 02
at 0-252/4:  | | C-5 03
at 1-253/4:  | | G-4 03
at 2-254/4:  | | D-5 03
at 3-255/4:  | | A#4 03
at 0-255/5:  | | F-5 03 v30
at 0-255/11: | | D#4 03 v50
end
order a b a a a a a a
)";

struct LiveFolder {
  std::string data, work;
};

// A folder with the generated pictures and main song, and the test song as intro.xm.
LiveFolder liveFolder(const std::string& name) {
  LiveFolder f;
  f.data = dataFolder(name, {"intro.xm"});
  const std::vector<uint8_t> song = xm::writeModule(score::parse(testSong, "live test"));
  writeFile(f.data + "/intro.xm", std::string(song.begin(), song.end()));
  f.work = f.data + "/work";
  std::filesystem::create_directories(f.work);
  return f;
}

live::Options liveOptions(const LiveFolder& f, const std::string& server) {
  live::Options o;
  o.program = MORVANE_PROGRAM;
  o.dataDir = f.data;
  o.workDir = f.work;
  o.server = server;
  o.limitS = 90;
  o.niceness = -10;
  return o;
}

std::vector<double> errorsAfter(const live::Report& r, double fromS) {
  std::vector<double> e;
  for (const live::RowError& row : r.rows) {
    if (row.seenS >= fromS) e.push_back(row.errorMs);
  }
  return e;
}

std::string failureDetails(const live::Run& run) {
  return "status " + std::to_string(run.status) + "\nstderr: " + run.err + "\ntrace:\n" + run.trace;
}

// Whether the show reads each row as it is heard, in bounds that a busy machine keeps. A show
// that followed the mixing instead of the speaker would read rows hundreds of milliseconds before
// they sound, so no row may be read early. A busy machine wakes the show late now and then, so
// single late readings are allowed; most readings are on time even then, as the show's thread runs
// before ordinary work. (How close each reading is, in milliseconds, is bench/live_sound.sh's to
// measure.) The figures are printed for the log.
void expectReadingsFollowTheSpeaker(const std::vector<double>& errors) {
  ASSERT_FALSE(errors.empty());
  std::vector<double> sorted = errors;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted[sorted.size() / 2];
  std::printf("rows read: %zu, error (ms) min %.1f, median %.1f, 95th percentile %.1f, max %.1f\n", sorted.size(),
              sorted.front(), median, sorted[sorted.size() * 95 / 100], sorted.back());
  EXPECT_GE(sorted.front(), -30.0) << "a row was read before it was heard";
  EXPECT_LE(std::abs(median), 25.0) << "the readings do not follow the speaker";
  EXPECT_LE(sorted.back(), 1000.0) << "the show stalled while it waited on the song";
}

TEST(LiveSound, TheSinkHearsTheVirtualMixAndTheShowReadsEachRowAsItIsHeard) {
  std::string server, why;
  if (!sharedPulseServer(server, why)) GTEST_SKIP() << why;
  const LiveFolder f = liveFolder("live-play");
  live::Options o = liveOptions(f, server);
  o.stopAfterS = 20;  // in the intro's ramps: the break ends the show with code 0
  const live::VirtualRun reference = live::runVirtual(o);
  const live::Run run = live::runLive(o);
  ASSERT_FALSE(run.killed) << failureDetails(run);
  EXPECT_EQ(run.status, 0) << failureDetails(run);
  EXPECT_TRUE(run.out.ends_with("Shutdown code:0")) << run.out;

  const live::Report r = live::compare(run, reference, {f.data + "/intro.xm"});
  ASSERT_EQ(r.songsFound, 1) << "the song was not found in the recording";
  EXPECT_GT(r.comparedFrames, uint64_t(44100) * 15);
  EXPECT_GE(r.matchedShare(), 0.99) << r.dropouts.size() << " dropouts";

  const std::vector<double> errors = errorsAfter(r, 0);
  ASSERT_GE(errors.size(), 50u) << "the show read too few rows while it waited on the song";
  expectReadingsFollowTheSpeaker(errors);
}

// Started at the torus (MORVANE_START), the show gets there without a sound and goes on from
// that very sample: the sink hears the whole virtual run's sound from that moment on, and
// nothing before it; the parts passed on the way are in the trace as the whole run has them.
TEST(LiveSound, StartedAtTheTorusTheSinkHearsTheVirtualMixFromThatMomentOn) {
  std::string server, why;
  if (!sharedPulseServer(server, why)) GTEST_SKIP() << why;
  LiveFolder f;
  f.data = dataFolder("live-start");
  f.work = f.data + "/work";
  std::filesystem::create_directories(f.work);
  live::Options o = liveOptions(f, server);
  const live::VirtualRun reference = live::runVirtual(o);
  int64_t torusNs = -1;
  for (const live::PartEntry& p : live::parseTrace(reference.trace)) {
    if (p.part == "dotTorusPart") torusNs = p.ns;
  }
  ASSERT_GT(torusNs, 0) << reference.trace;
  o.start = std::to_string(torusNs / 1'000'000'000) + "." + std::to_string(1000 + torusNs / 1'000'000 % 1000).substr(1);
  o.stopAfterS = 12;  // in the torus: the break ends the show with code 1
  const live::Run run = live::runLive(o);
  ASSERT_FALSE(run.killed) << failureDetails(run);
  EXPECT_EQ(run.status, 1) << failureDetails(run);
  EXPECT_TRUE(run.out.ends_with("Shutdown code:1")) << run.out;

  const live::Report r = live::compareFrom(run, reference, torusNs);
  ASSERT_EQ(r.songsFound, 1) << "the sound from the torus on was not found in the recording";
  std::printf("from %s s: %.1f s compared, %.2f %% equal, %zu dropouts\n", o.start.c_str(),
              double(r.comparedFrames) / 44100, r.matchedShare() * 100, r.dropouts.size());
  EXPECT_EQ(r.soundBefore, 0u) << "sound before the start reached the sink";
  EXPECT_GT(r.comparedFrames, uint64_t(44100) * 5);
  EXPECT_GE(r.matchedShare(), 0.99) << r.dropouts.size() << " dropouts";

  const std::vector<live::PartEntry> passed = live::parseTrace(run.trace), whole = live::parseTrace(reference.trace);
  ASSERT_GE(passed.size(), 3u) << run.trace;
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(passed[i].part, whole[i].part);
    EXPECT_EQ(passed[i].ns, whole[i].ns);
  }
  EXPECT_EQ(passed[2].part, "dotTorusPart");
}

TEST(LiveSound, ASuspendedSinkHoldsTheSongPositionAndTheShowGoesOnInStep) {
  PulseServer own;
  if (!own.ok()) GTEST_SKIP() << own.why();
  const LiveFolder f = liveFolder("live-suspend");
  live::Options o = liveOptions(f, own.address());
  o.suspendAtS = 13;  // while the intro waits for order 2
  o.suspendForS = 5;
  o.stopAfterS = 26;
  const live::VirtualRun reference = live::runVirtual(o);
  const live::Run run = live::runLive(o);
  ASSERT_FALSE(run.killed) << failureDetails(run);
  EXPECT_EQ(run.status, 0) << failureDetails(run);

  // No new row while the sink is suspended (after what was queued has played).
  const live::RowsLog log = live::parseRows(run.rows);
  const int64_t epoch = log.epoch;
  int during = 0, after = 0;
  for (const auto& song : log.changes) {
    for (const live::RowsLog::Change& c : song) {
      const int64_t ns = epoch + c.ns;
      if (ns > run.suspendDoneNs + 300'000'000 && ns < run.resumedAtNs) {
        if (during++ == 0) {
          std::printf("row %u:%u read %.3f s after the suspend was requested, %.3f s after it was done\n", c.order,
                      c.row, double(ns - run.suspendedAtNs) / 1e9, double(ns - run.suspendDoneNs) / 1e9);
        }
      }
      if (ns > run.resumedAtNs) ++after;
    }
  }
  EXPECT_EQ(during, 0);
  EXPECT_GT(after, 20);

  const live::Report r = live::compare(run, reference, {f.data + "/intro.xm"});
  ASSERT_EQ(r.songsFound, 1);
  EXPECT_GE(r.matchedShare(), 0.99);
  // Once the sink plays again, the show reads the rows as they are heard.
  const double resumedS = double(run.resumedAtNs - epoch) / 1e9;
  const std::vector<double> errors = errorsAfter(r, resumedS + 1);
  ASSERT_GE(errors.size(), 20u);
  expectReadingsFollowTheSpeaker(errors);
}

TEST(LiveSound, WhenTheSoundServerEndsTheShowPlaysOnSilentlyInTime) {
  PulseServer own;
  if (!own.ok()) GTEST_SKIP() << own.why();
  const LiveFolder f = liveFolder("live-server-ends");
  // The server is ended 5 s into the show, during the intro's title.
  std::FILE* background = popen(("(sleep 5; kill -9 " + std::to_string(own.pid()) + ") >/dev/null 2>&1 &").c_str(),
                                "r");
  ASSERT_NE(background, nullptr);
  pclose(background);
  ProgramOptions p;
  p.cwd = f.data;
  p.env = {{"PULSE_SERVER", own.address()},
           {"MORVANE_SOUND", "device=Null Output"},
           {"MORVANE_ROWS", f.work + "/rows.txt"}};
  p.signal = SIGTERM;
  p.signalAfterMs = 19'000;
  p.killAfterMs = 60'000;
  const ProgramRun run = runProgram(p);
  EXPECT_FALSE(run.killed);
  EXPECT_EQ(run.status, 0) << run.err;
  // The position went on after the server ended: order 2 of the test song (16 s into it) was
  // read about on time.
  const live::RowsLog log = live::parseRows(readFile(f.work + "/rows.txt"));
  ASSERT_FALSE(log.starts.empty());
  double order2AtS = -1;
  for (const live::RowsLog::Change& c : log.changes.front()) {
    if (c.order == 2 && order2AtS < 0) order2AtS = double(c.ns - log.starts.front()) / 1e9;
  }
  ASSERT_GE(order2AtS, 0) << "the show never saw order 2";
  EXPECT_NEAR(order2AtS, 16.0, 1.5);
}

// Without any sound device the show says so in one line, and nothing else reaches stderr.
TEST(LiveSound, WithoutASoundDeviceOneLineSaysSo) {
  const std::string folder = dataFolder("no-device");
  ProgramOptions p;
  p.cwd = folder;
  p.env = {{"PULSE_SERVER", "unix:" + folder + "/no-server"}, {"HOME", folder}};
  p.signal = SIGTERM;
  p.signalAfterMs = 2500;
  const ProgramRun run = runProgram(p);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err,
            "morvane: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); playing without a window\n"
            "morvane: no sound device; playing without sound\n");
}

// With device=none the host's sound system is not started at all: the show runs on its one
// thread, where with a device the sound system's threads run beside it.
int threadsAfterTwoSeconds(const std::string& folder, const std::string& env) {
  const std::string command = "cd '" + folder + "' && env -i PATH=/usr/bin:/bin " + env + " '" + MORVANE_PROGRAM +
                              "' </dev/null >/dev/null 2>&1 & pid=$!; sleep 2; ls /proc/$pid/task | wc -l; kill $pid";
  std::FILE* p = popen(command.c_str(), "r");
  int threads = -1;
  if (p) {
    if (std::fscanf(p, "%d", &threads) != 1) threads = -1;
    pclose(p);
  }
  return threads;
}

TEST(LiveSound, WithNoDeviceTheHostsSoundSystemIsNotStarted) {
  const std::string folder = dataFolder("device-none");
  EXPECT_EQ(threadsAfterTwoSeconds(folder, "MORVANE_SOUND=device=none"), 1);
  std::string server, why;
  if (!sharedPulseServer(server, why)) GTEST_SKIP() << why;
  EXPECT_GT(threadsAfterTwoSeconds(folder, "PULSE_SERVER=" + server), 1);
}

// A program that takes connections on the sound server's socket and never answers (a server that
// hangs, or not a sound server at all): the kernel accepts the connection for it.
class SilentServer {
 public:
  explicit SilentServer(const std::string& path) : path_(path) {
    fd_ = socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
    ok_ = fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd_, 16) == 0;
  }
  ~SilentServer() {
    if (fd_ >= 0) close(fd_);
    unlink(path_.c_str());
  }
  bool ok() const { return ok_; }

 private:
  std::string path_;
  int fd_ = -1;
  bool ok_ = false;
};

const std::string noDisplayLine =
    "morvane: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); playing without a window\n";
const std::string noDeviceLine = "morvane: no sound device; playing without sound\n";

struct SilentCase {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  int signalAfterMs;   // SIGTERM
  std::string err;     // all of stderr
  std::string outEnd;  // how standard output ends
  int status;
};

// A server that accepts the connection and never answers keeps the show waiting a few seconds at
// most: then the one line about the missing device, and the show plays on (or the setup shows
// its menu). A break while the show waits on the server ends it at once, the orderly way.
TEST(LiveSound, ASoundServerThatNeverAnswersHoldsTheShowOnlyAFewSeconds) {
  const std::string folder = dataFolder("silent-server");
  SilentServer silent(folder + "/silent");
  ASSERT_TRUE(silent.ok());
  const std::vector<SilentCase> cases = {
      {"plays without sound", {}, "", 9000, noDisplayLine + noDeviceLine, endText(0), 0},
      {"a break while connecting", {}, "", 2000, noDisplayLine, endText(0), 0},
      {"the sound setup shows its menu", {"-m"}, "q\n", 0, noDisplayLine, "\nError initiate Music", 1},
  };
  for (const SilentCase& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramOptions p;
    p.cwd = folder;
    p.args = c.args;
    p.input = c.input;
    p.env = {{"PULSE_SERVER", "unix:" + folder + "/silent"}, {"HOME", folder}};
    p.signal = c.signalAfterMs ? SIGTERM : 0;
    p.signalAfterMs = c.signalAfterMs;
    p.killAfterMs = 60'000;
    const ProgramRun run = runProgram(p);
    EXPECT_FALSE(run.killed);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err, c.err);
    EXPECT_TRUE(run.out.ends_with(c.outEnd)) << run.out;
    if (!c.args.empty()) {
      EXPECT_NE(run.out.find("Output device:"), std::string::npos) << run.out;
    }
  }
}

// The same with a real PulseAudio server that was stopped (SIGSTOP) before the show connects.
TEST(LiveSound, AStoppedSoundServerHoldsTheShowOnlyAFewSeconds) {
  PulseServer own;
  if (!own.ok()) GTEST_SKIP() << own.why();
  const std::string folder = dataFolder("stopped-server");
  ASSERT_EQ(kill(own.pid(), SIGSTOP), 0);
  ProgramOptions p;
  p.cwd = folder;
  p.env = {{"PULSE_SERVER", own.address()}, {"HOME", folder}};
  p.signal = SIGTERM;
  p.signalAfterMs = 9000;
  p.killAfterMs = 60'000;
  const ProgramRun run = runProgram(p);
  kill(own.pid(), SIGCONT);
  EXPECT_FALSE(run.killed);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, noDisplayLine + noDeviceLine);
  EXPECT_TRUE(run.out.ends_with(endText(0))) << run.out;
}

// A device named in MORVANE_SOUND that the server does not have: one line on stderr with the
// name and the devices there are, then the kit's own error text.
TEST(LiveSound, AMissingNamedDeviceIsSaidWithTheDevicesThereAre) {
  std::string server, why;
  if (!sharedPulseServer(server, why)) GTEST_SKIP() << why;
  const std::string folder = dataFolder("missing-device");
  ProgramOptions p;
  p.cwd = folder;
  p.env = {{"PULSE_SERVER", server}, {"HOME", folder}, {"MORVANE_SOUND", "device=Speakers of the hall"}};
  p.killAfterMs = 60'000;
  const ProgramRun run = runProgram(p);
  EXPECT_FALSE(run.killed);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, noDisplayLine +
                         "morvane: MORVANE_SOUND: there is no sound device \"Speakers of the hall\" (the devices are "
                         "\"Null Output\")\n");
  EXPECT_TRUE(run.out.ends_with("Music error: the sound output could not be started (intro.xm)") ||
              run.out.ends_with("Music error: the sound output could not be started"))
      << run.out;
}

}  // namespace
