// The program's command line, sound settings and interactive sound setup, run as a process.
#include <gtest/gtest.h>

#include "support/run_program.h"

namespace {

const std::string useLine = "Use: -h for help menu\n";
const std::string musicLine = "\nORB Play v1.03\n";

ProgramRun runVirtual(std::vector<std::string> args, const std::string& input = "",
                      std::map<std::string, std::string> env = {}) {
  ProgramOptions o;
  o.args = std::move(args);
  o.env = {{"MORVANE_CLOCK", "virtual"}};
  for (auto& [k, v] : env) o.env[k] = v;
  o.cwd = dataFolder("command-line");
  o.input = input;
  return runProgram(o);
}

TEST(CommandLine, HelpPrintsUsageAndEndsWithoutSound) {
  const ProgramRun r = runVirtual({"-h"});
  EXPECT_EQ(r.out, useLine + "\nUsage:\n\t-h This help screen\n\t-m Manual sound configuration\n");
  EXPECT_EQ(r.status, 0);
}

TEST(CommandLine, AnyOtherSingleArgumentIsUnknown) {
  for (const char* arg : {"-H", "-M", "-x", "h", "-h ", " -m", "--help", ""}) {
    const ProgramRun r = runVirtual({arg});
    EXPECT_EQ(r.out, useLine + "Nope, Unknown command\n") << "argument \"" << arg << "\"";
    EXPECT_EQ(r.status, 1) << "argument \"" << arg << "\"";
  }
}

TEST(CommandLine, MoreThanOneArgumentIsRefusedBeforeAnySoundSetup) {
  for (const auto& args : std::vector<std::vector<std::string>>{{"-m", "-h"}, {"-h", "-h"}, {"a", "b", "c"}}) {
    const ProgramRun r = runVirtual(args, "2\n\n\n");
    EXPECT_EQ(r.out, useLine + "Eh?! You like pressed too many keys there eh, m8! :)\n");
    EXPECT_EQ(r.status, 1);
  }
}

TEST(CommandLine, LeavingTheSoundSetupIsAnError) {
  for (const char* input : {"q\n", "", "\x1b\n", "9\nQ\n"}) {
    const ProgramRun r = runVirtual({"-m"}, input);
    EXPECT_TRUE(r.out.starts_with(useLine + "\nSound setup")) << r.out;
    EXPECT_TRUE(r.out.ends_with(musicLine + "\nError initiate Music")) << r.out;
    EXPECT_EQ(r.status, 1);
  }
}

TEST(CommandLine, SoundSetupFromPipedInputPlaysTheShow) {
  // Device 2 of a machine without sound devices is "No sound"; then a rate and a mode.
  const ProgramRun r = runVirtual({"-m"}, "2\n3\n2\n");
  EXPECT_NE(r.out.find("Output device:"), std::string::npos);
  EXPECT_NE(r.out.find("Mixing rate:"), std::string::npos);
  EXPECT_NE(r.out.find("Output mode:"), std::string::npos);
  EXPECT_TRUE(r.out.ends_with(endText(0))) << r.out;
  EXPECT_EQ(r.status, 0);
}

// Every malformed setting, MORVANE_SOUND's included, is one line on stderr that names the
// setting, the value and what is allowed; nothing reaches stdout.
TEST(CommandLine, MalformedSoundSettingsGetOneLine) {
  for (const char* setting :
       {"rate=7999", "rate=44k", "rate= 8000", "rate=+8000", "mode=surround", "volume=3", "device=", "rate=44100,"}) {
    const ProgramRun r = runVirtual({}, "", {{"MORVANE_SOUND", setting}});
    EXPECT_EQ(r.status, 1) << setting;
    EXPECT_EQ(r.out, "") << setting;
    EXPECT_TRUE(r.err.starts_with("morvane: MORVANE_SOUND: ")) << setting << ": " << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << setting << ": " << r.err;
  }
}

// A long value is quoted cut to a sensible length, so the one line stays short.
TEST(CommandLine, ALongMalformedValueIsCutInItsLine) {
  const std::string longValue(60'000, '7');
  for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{
           {"MORVANE_SOUND", "rate=" + longValue}, {"MORVANE_KEYS", longValue + "x"}, {"MORVANE_CLOCK", longValue}}) {
    const ProgramRun r = runVirtual({}, "", {{name, value}});
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_TRUE(r.err.starts_with("morvane: " + name)) << r.err.substr(0, 200);
    EXPECT_LT(r.err.size(), 300u) << name;
    EXPECT_NE(r.err.find("777...\")"), std::string::npos) << r.err.substr(0, 300);
  }
}

TEST(CommandLine, MalformedMachineSettingsGetOneLine) {
  for (const auto& [name, value] : std::vector<std::pair<std::string, std::string>>{{"MORVANE_CLOCK", "fast"},
                                                                                    {"MORVANE_KEYS", "12,x"},
                                                                                    {"MORVANE_SHOT_AT", "100"},
                                                                                    {"MORVANE_FAIL_ALLOC", "0"},
                                                                                    {"MORVANE_START", "-5"},
                                                                                    {"MORVANE_START", "3:75"},
                                                                                    {"MORVANE_START", "1.5s"},
                                                                                    {"MORVANE_PRESENT", "foo"},
                                                                                    {"MORVANE_PRESENT", "auto"},
                                                                                    {"MORVANE_FLASHING", "less"}}) {
    const ProgramRun r = runVirtual({}, "", {{name, value}});
    EXPECT_EQ(r.status, 1) << name;
    EXPECT_EQ(r.out, "") << name;
    EXPECT_TRUE(r.err.starts_with("morvane: " + name)) << r.err;
    // (MORVANE_SHOT_AT's line is about the folder it lacks, not its value.)
    if (name != "MORVANE_SHOT_AT") {
      EXPECT_NE(r.err.find("\"" + value + "\""), std::string::npos) << r.err;
    }
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
  }
}

// A run without a window accepts either choice of flashing; there is no picture to limit.
TEST(CommandLine, ARunWithoutAWindowAcceptsEitherFlashing) {
  for (const char* flashing : {"full", "reduced"}) {
    const ProgramRun r = runVirtual({}, "", {{"MORVANE_FLASHING", flashing}, {"MORVANE_KEYS", "3000"}});
    EXPECT_EQ(r.status, 0) << flashing << ": " << r.err;
    EXPECT_EQ(r.err, "") << flashing;
  }
}

}  // namespace

namespace {

// Without a display the program says it plays without a window only when the show is about to
// play: not for the usage nor for a refused command line, once for a show.
TEST(CommandLine, WithoutADisplayOnlyAShowAboutToPlaySaysSo) {
  struct Case {
    std::vector<std::string> args;
    bool plays;
  };
  for (const Case& c : std::vector<Case>{{{"-h"}, false}, {{"-x"}, false}, {{"a", "b"}, false}, {{}, true}}) {
    ProgramOptions o;
    o.args = c.args;
    o.env = {{"MORVANE_SOUND", "device=none"}, {"SDL_VIDEODRIVER", "offscreen-none"}};
    o.cwd = dataFolder("no-display");
    if (c.plays) {
      o.signal = SIGTERM;
      o.signalAfterMs = 4000;  // well after the graphics mode, which comes at about 1 s
    }
    const ProgramRun r = runProgram(o);
    const std::string line = "morvane: no display";
    SCOPED_TRACE(c.args.empty() ? "no argument" : c.args[0]);
    if (c.plays) {
      EXPECT_EQ(r.err.find(line), 0u) << r.err;
      EXPECT_EQ(r.err.find(line, 1), std::string::npos) << r.err;
      EXPECT_TRUE(r.out.ends_with(endText(0))) << r.out;
    } else {
      EXPECT_EQ(r.err, "");
      EXPECT_NE(r.status, -1);
    }
  }
}

}  // namespace
