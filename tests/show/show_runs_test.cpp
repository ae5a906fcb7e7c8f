// Whole runs of the show as a process: the trace of the parts, the end text and exit status,
// key presses, breaks, memory failures, missing songs, and the determinism of virtual time.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>
#include <sstream>

#include "support/run_program.h"

namespace {

const std::string startLines = "Use: -h for help menu\n\nORB Play v1.03\n";

struct TraceLine {
  long long ms;
  std::string event, part;
  int order = -1, row = -1;
};

std::vector<TraceLine> parseTrace(const std::string& text) {
  std::vector<TraceLine> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    TraceLine t;
    l >> t.ms >> t.event;
    if (t.event == "shutdown") {
      l >> t.order;  // the code
    } else {
      l >> t.part >> t.order >> t.row;
    }
    lines.push_back(t);
  }
  return lines;
}

struct VirtualRun {
  ProgramRun run;
  std::vector<TraceLine> trace;
  std::string folder;
};

VirtualRun runShow(const std::string& name, std::map<std::string, std::string> env = {},
                   const std::vector<std::string>& leaveOut = {}) {
  VirtualRun v;
  v.folder = dataFolder(name, leaveOut);
  ProgramOptions o;
  o.env = std::move(env);
  o.env["MORVANE_CLOCK"] = "virtual";
  o.env["MORVANE_TRACE"] = v.folder + "/trace.txt";
  o.cwd = v.folder;
  v.run = runProgram(o);
  v.trace = parseTrace(readFile(v.folder + "/trace.txt"));
  return v;
}

const char* const partNames[] = {"introPart",         "openingPart",        "dotTorusPart",    "tintBoxPart",
                                 "pointsAndBumpPart", "shakingCutoutsPart", "bumpLightPart",   "bandRevealPart",
                                 "maskDissolvePart",  "scrollerPart",       "closingImagePart"};

TEST(ShowRun, PlaysEveryPartInOrderAtItsOrderAndEndsWithCodeZero) {
  const VirtualRun v = runShow("whole");
  EXPECT_EQ(v.run.out, startLines + endText(0));
  EXPECT_EQ(v.run.status, 0);
  EXPECT_EQ(v.run.err, "");
  ASSERT_EQ(v.trace.size(), 23u);
  // Parts that wait for an order are entered at it or later.
  const std::map<std::string, int> waits = {{"tintBoxPart", 10},        {"pointsAndBumpPart", 12},
                                            {"shakingCutoutsPart", 15}, {"bumpLightPart", 18},
                                            {"bandRevealPart", 19},     {"maskDissolvePart", 24},
                                            {"scrollerPart", 25}};
  for (int i = 0; i < 11; ++i) {
    const TraceLine& enter = v.trace[size_t(2 * i)];
    const TraceLine& leave = v.trace[size_t(2 * i + 1)];
    EXPECT_EQ(enter.event, "enter");
    EXPECT_EQ(enter.part, partNames[i]);
    EXPECT_EQ(leave.event, "leave");
    EXPECT_EQ(leave.part, partNames[i]);
    if (auto w = waits.find(partNames[i]); w != waits.end()) {
      EXPECT_GE(enter.order, w->second) << partNames[i];
      EXPECT_LE(enter.order, w->second + 1) << partNames[i];
    }
  }
  EXPECT_EQ(v.trace.back().event, "shutdown");
  EXPECT_EQ(v.trace.back().order, 0);
  // The main song starts after the intro and the fade; its opening sees order 0.
  EXPECT_EQ(v.trace[2].order, 0);
  EXPECT_GE(v.trace[2].ms - v.trace[1].ms, 900);
}

TEST(ShowRun, AKeyInTheMainShowEndsItAfterThePartThatIsRunningWithCodeOne) {
  const long long keyAt = 60'000;
  const VirtualRun v = runShow("key", {{"MORVANE_KEYS", std::to_string(keyAt)}});
  EXPECT_EQ(v.run.out, startLines + endText(1));
  EXPECT_EQ(v.run.status, 1);
  ASSERT_GE(v.trace.size(), 3u);
  const TraceLine& last = v.trace[v.trace.size() - 2];
  EXPECT_EQ(last.event, "leave");
  EXPECT_GE(last.ms, keyAt);
  // The part before it had ended before the key came.
  EXPECT_LT(v.trace[v.trace.size() - 4].ms, keyAt);
  EXPECT_EQ(v.trace.back().event, "shutdown");
  EXPECT_EQ(v.trace.back().order, 1);
}

TEST(ShowRun, EveryStartUpMemoryRequestThatFailsEndsTheShowWithCodeOne) {
  // Five picture buffers, three face arrays, the archive palette.
  for (int n = 1; n <= 9; ++n) {
    const VirtualRun v = runShow("memory", {{"MORVANE_FAIL_ALLOC", std::to_string(n)}});
    EXPECT_EQ(v.run.out, startLines + "GAH! Mem probbs!\n" + endText(1)) << "request " << n;
    EXPECT_EQ(v.run.status, 1) << "request " << n;
    ASSERT_EQ(v.trace.size(), 1u) << "request " << n;
    EXPECT_EQ(v.trace[0].event, "shutdown");
  }
}

TEST(ShowRun, ASongThatCannotBeLoadedEndsInTextModeWithItsMessage) {
  struct Case {
    const char* name;
    std::vector<std::string> leaveOut;
    std::string writeAs, bytes;
    std::string expected;
    size_t traceLines;
  };
  const std::vector<Case> cases = {
      {"no-intro", {"intro.xm"}, "", "", startLines + "Music error: cannot read the song file (intro.xm)", 0},
      {"no-main", {"main.xm"}, "", "", startLines + "Music error: cannot read the song file (main.xm)", 2},
      {"text-intro",
       {"intro.xm"},
       "intro.xm",
       "just some text, long enough to be read\n",
       startLines + "Music error: the song file is not an XM module (intro.xm)",
       0},
      {"bad-main",
       {"main.xm"},
       "main.xm",
       std::string("Extended Module: ") + std::string(40, '\0'),
       startLines + "Music error: the song file is damaged (main.xm)",
       2},
  };
  for (const Case& c : cases) {
    VirtualRun v;
    v.folder = dataFolder(c.name, c.leaveOut);
    if (!c.writeAs.empty()) writeFile(v.folder + "/" + c.writeAs, c.bytes);
    ProgramOptions o;
    o.env = {{"MORVANE_CLOCK", "virtual"}, {"MORVANE_TRACE", v.folder + "/trace.txt"}};
    o.cwd = v.folder;
    v.run = runProgram(o);
    EXPECT_EQ(v.run.out, c.expected) << c.name;
    EXPECT_EQ(v.run.status, 1) << c.name;
    EXPECT_EQ(parseTrace(readFile(v.folder + "/trace.txt")).size(), c.traceLines) << c.name;
  }
}

TEST(ShowRun, TwoVirtualRunsGiveTheSameTraceFramesAndSound) {
  std::string traces[2], wavs[2], shots[2];
  for (int i = 0; i < 2; ++i) {
    const std::string folder = dataFolder("twice-out-" + std::to_string(i), {"vt.dat", "intro.xm", "main.xm"});
    std::filesystem::create_directories(folder + "/shots");
    const VirtualRun v = runShow("twice-" + std::to_string(i), {{"MORVANE_WAV", folder + "/show.wav"},
                                                                {"MORVANE_SHOTS", folder + "/shots"},
                                                                {"MORVANE_SHOT_AT", "500,4000"}});
    ASSERT_EQ(v.run.status, 0);
    traces[i] = readFile(v.folder + "/trace.txt");
    wavs[i] = readFile(folder + "/show.wav");
    shots[i] = readFile(folder + "/shots/500.png") + readFile(folder + "/shots/4000.png");
  }
  EXPECT_EQ(traces[0], traces[1]);
  EXPECT_EQ(shots[0], shots[1]);
  ASSERT_GT(wavs[0].size(), 44u);
  EXPECT_TRUE(wavs[0] == wavs[1]);
  // The sound file spans the run: 44100 stereo frames a second up to the shutdown.
  const auto trace = parseTrace(traces[0]);
  const double seconds = double(wavs[0].size() - 44) / (44100.0 * 4);
  EXPECT_NEAR(seconds, double(trace.back().ms) / 1000.0, 0.05);
  // The songs are heard in it.
  bool sound = false;
  for (size_t i = 44; i < wavs[0].size() && !sound; ++i) sound = wavs[0][i] != 0;
  EXPECT_TRUE(sound);
}

TEST(ShowRun, FrameShotsAreIndexedPicturesOfTheScreen) {
  const std::string folder = dataFolder("shots-out", {"vt.dat", "intro.xm", "main.xm"});
  std::filesystem::create_directories(folder + "/shots");
  const VirtualRun v = runShow("shots", {{"MORVANE_SHOTS", folder + "/shots"}, {"MORVANE_SHOT_AT", "3000"}});
  ASSERT_EQ(v.run.status, 0);
  const std::string png = readFile(folder + "/shots/3000.png");
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(png.substr(1, 3), "PNG");
  EXPECT_EQ(png.substr(12, 4), "IHDR");
  EXPECT_EQ(uint8_t(png[18]) << 8 | uint8_t(png[19]), 320);  // width
  EXPECT_EQ(uint8_t(png[22]) << 8 | uint8_t(png[23]), 200);  // height
  EXPECT_EQ(png[24], 8);                                     // bits per index
  EXPECT_EQ(png[25], 3);                                     // indexed colour
}

// A run started late in the show (MORVANE_START), in real time without a window or a device: the
// parts passed on the way there are in the trace as the whole run has them, the show goes on in
// real time and ends with the whole run's end text; a break once it plays ends it the orderly way
// with the code of the moment it came.
TEST(ShowRun, AStartLateInTheShowGoesOnInRealTimeWithTheWholeRunsTraceAndEnd) {
  const VirtualRun whole = runShow("late-whole");
  ASSERT_EQ(whole.run.status, 0);
  ProgramOptions o;
  o.env = {{"MORVANE_SOUND", "device=none"}, {"SDL_VIDEODRIVER", "offscreen-none"}, {"MORVANE_START", "3:16"}};
  o.cwd = dataFolder("late-real");
  o.env["MORVANE_TRACE"] = o.cwd + "/trace.txt";
  o.killAfterMs = 120'000;
  const ProgramRun r = runProgram(o);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, whole.run.out);
  const std::vector<TraceLine> trace = parseTrace(readFile(o.cwd + "/trace.txt"));
  ASSERT_EQ(trace.size(), whole.trace.size());
  for (size_t i = 0; i < trace.size(); ++i) {
    EXPECT_EQ(trace[i].event, whole.trace[i].event) << i;
    EXPECT_EQ(trace[i].part, whole.trace[i].part) << i;
    if (whole.trace[i].ms < 196'000) {
      EXPECT_EQ(trace[i].ms, whole.trace[i].ms) << i;
      EXPECT_EQ(trace[i].order, whole.trace[i].order) << i;
      EXPECT_EQ(trace[i].row, whole.trace[i].row) << i;
    }
  }

  o.env["MORVANE_START"] = "60";
  o.cwd = dataFolder("late-break");
  o.env["MORVANE_TRACE"] = o.cwd + "/trace.txt";
  o.signal = SIGTERM;
  o.signalAfterMs = 5000;
  const ProgramRun stopped = runProgram(o);
  EXPECT_EQ(stopped.status, 1) << stopped.err;
  EXPECT_EQ(stopped.out, startLines + endText(1));
  const std::vector<TraceLine> stoppedTrace = parseTrace(readFile(o.cwd + "/trace.txt"));
  ASSERT_GE(stoppedTrace.size(), 6u);
  EXPECT_EQ(stoppedTrace[4].part, "dotTorusPart");
  EXPECT_EQ(stoppedTrace.back().event, "shutdown");
  EXPECT_GE(stoppedTrace.back().ms, 60'000) << "the break came once the show played from the start";
}

TEST(ShowRun, ABreakSignalEndsTheShowTheOrderlyWay) {
  // Without a display the show plays in real time; a signal during the first second (the
  // configuration) ends it as a key at the intro's first check would.
  for (int sig : {SIGINT, SIGTERM}) {
    ProgramOptions o;
    o.env = {{"MORVANE_SOUND", "device=none"}, {"SDL_VIDEODRIVER", "offscreen-none"}};
    o.cwd = dataFolder("break");
    o.signal = sig;
    o.signalAfterMs = 300;
    const ProgramRun r = runProgram(o);
    EXPECT_EQ(r.out, "Use: -h for help menu\n" + endText(0)) << "signal " << sig;
    EXPECT_EQ(r.status, 0) << "signal " << sig;
    // Ended before it played: nothing is said about a window (see the command line tests).
    EXPECT_EQ(r.err.find("no display"), std::string::npos) << r.err;
  }
}

}  // namespace
