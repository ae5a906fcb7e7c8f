// The files a run writes beside the show (MORVANE_WAV, MORVANE_TRACE, MORVANE_SHOTS) when they
// cannot be written: a full disk, /dev/full, a missing or read-only folder. Each failure is one
// line with its reason and status 1, and leaves no partial file nor a user's file changed. Also
// a run started with standard output closed, and a break signal that is already pending when
// the program starts.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>

#include "platform/quoted_value.h"
#include "support/guarded_run.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

const std::string userBytes = "a file of the user's, not a WAV\n";

struct OutputCase {
  const char* name;
  // Sets up the case in folder `out` and returns the settings of the run.
  std::function<std::map<std::string, std::string>(const std::string& out)> setUp;
  long fileSizeLimit;
  bool unprivileged;
  std::function<std::string(const std::string& out)> message;  // the one line on stderr
  int status;
  std::vector<std::string> left;  // what `out` holds afterwards
};

TEST(RunOutputs, AFailedOutputIsOneLineWithItsReasonAndLeavesNoPartialFile) {
  const auto wav = [](const std::string& file) {
    return [file](const std::string& out) { return std::map<std::string, std::string>{{"MORVANE_WAV", out + file}}; };
  };
  const auto trace = [](const std::string& file) {
    return [file](const std::string& out) { return std::map<std::string, std::string>{{"MORVANE_TRACE", out + file}}; };
  };
  const auto shots = [](const std::string& dir, const std::string& at) {
    return [dir, at](const std::string& out) {
      return std::map<std::string, std::string>{{"MORVANE_SHOTS", out + dir}, {"MORVANE_SHOT_AT", at}};
    };
  };
  // The expected line; "{out}" stands for the case's folder.
  const auto said = [](const std::string& text) {
    return [text](const std::string& out) {
      std::string line = "morvane: " + text;
      if (const size_t at = line.find("{out}"); at != std::string::npos) line.replace(at, 5, out);
      return line;
    };
  };
  const auto userWav = [](const std::string& out) {
    writeFile(out + "/show.wav", userBytes);
    return std::map<std::string, std::string>{{"MORVANE_WAV", out + "/show.wav"}};
  };
  const auto fileAsShots = [](const std::string& out) {
    writeFile(out + "/shots", userBytes);
    return std::map<std::string, std::string>{{"MORVANE_SHOTS", out + "/shots"}, {"MORVANE_SHOT_AT", "500"}};
  };
  const auto readOnlyShots = [](const std::string& out) {
    fs::create_directories(out + "/shots");
    chmod((out + "/shots").c_str(), 0555);
    return std::map<std::string, std::string>{{"MORVANE_SHOTS", out + "/shots"}, {"MORVANE_SHOT_AT", "500"}};
  };
  const auto fullShots = [](const std::string& out) {
    fs::create_directories(out + "/shots");
    return std::map<std::string, std::string>{{"MORVANE_SHOTS", out + "/shots/"}, {"MORVANE_SHOT_AT", "3000"}};
  };
  const auto lateShots = [](const std::string& out) {
    fs::create_directories(out + "/shots");
    return std::map<std::string, std::string>{{"MORVANE_SHOTS", out + "/shots"}, {"MORVANE_SHOT_AT", "3000,250000"}};
  };
  const auto rows = [](const std::string& file) {
    return [file](const std::string& out) { return std::map<std::string, std::string>{{"MORVANE_ROWS", out + file}}; };
  };
  const auto userRows = [](const std::string& out) {
    writeFile(out + "/rows.txt", userBytes);
    return std::map<std::string, std::string>{{"MORVANE_ROWS", out + "/rows.txt"}};
  };
  const std::vector<OutputCase> cases = {
      {"wav on /dev/full",
       [](const std::string&) {
         return std::map<std::string, std::string>{{"MORVANE_WAV", "/dev/full"}};
       },
       -1,
       false,
       said("cannot write the sound file /dev/full: No space left on device"),
       1,
       {}},
      {"trace on /dev/full",
       [](const std::string&) {
         return std::map<std::string, std::string>{{"MORVANE_TRACE", "/dev/full"}};
       },
       -1,
       false,
       said("cannot write the trace file /dev/full: No space left on device"),
       1,
       {}},
      {"wav over a user's file on a full disk",
       userWav,
       100'000,
       false,
       said("cannot write the sound file {out}/show.wav: File too large"),
       1,
       {"show.wav"}},
      {"trace on a full disk",
       trace("/trace.txt"),
       300,
       false,
       said("cannot write the trace file {out}/trace.txt: File too large"),
       1,
       {}},
      {"wav in a missing folder",
       wav("/none/show.wav"),
       -1,
       false,
       said("cannot write the sound file {out}/none/show.wav: No such file or directory"),
       1,
       {}},
      {"trace in a missing folder",
       trace("/none/trace.txt"),
       -1,
       false,
       said("cannot write the trace file {out}/none/trace.txt: No such file or directory"),
       1,
       {}},
      {"shots into a missing folder",
       shots("/none", "500"),
       -1,
       false,
       said("MORVANE_SHOTS: cannot write pictures into {out}/none: No such file or directory"),
       1,
       {}},
      {"shots into a file",
       fileAsShots,
       -1,
       false,
       said("MORVANE_SHOTS: cannot write pictures into {out}/shots: Not a directory"),
       1,
       {"shots"}},
      {"shots into a read-only folder",
       readOnlyShots,
       -1,
       true,
       said("MORVANE_SHOTS: cannot write pictures into {out}/shots: Permission denied"),
       1,
       {"shots"}},
      {"shot on a full disk",
       fullShots,
       2000,
       false,
       said("cannot write {out}/shots/3000.png: File too large"),
       1,
       {"shots"}},
      {"song readings on /dev/full",
       [](const std::string&) {
         return std::map<std::string, std::string>{{"MORVANE_ROWS", "/dev/full"}};
       },
       -1,
       false,
       said("cannot write the song readings file /dev/full: No space left on device"),
       1,
       {}},
      {"song readings over a user's file on a full disk",
       userRows,
       4096,
       false,
       said("cannot write the song readings file {out}/rows.txt: File too large"),
       1,
       {"rows.txt"}},
      {"song readings in a missing folder",
       rows("/none/rows.txt"),
       -1,
       false,
       said("cannot write the song readings file {out}/none/rows.txt: No such file or directory"),
       1,
       {}},
      {"shot after the end of the run",
       lateShots,
       -1,
       false,
       said("no frame shot at 250000 ms: the run ended at 198985 ms"),
       0,
       {"shots"}},
  };
  const bool unprivileged = canRunUnprivileged();
  for (const OutputCase& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.unprivileged && !unprivileged) {
      ADD_FAILURE() << "cannot run as an unprivileged user";
      continue;
    }
    const std::string out = dataFolder(std::string("outputs-") + c.name, {"vt.dat", "intro.xm", "main.xm"});
    GuardedRun run;
    run.program = MORVANE_PROGRAM;
    run.cwd = dataFolder("outputs-data");
    run.env = c.setUp(out);
    run.env["MORVANE_CLOCK"] = "virtual";
    run.fileSizeLimit = c.fileSizeLimit;
    run.unprivileged = c.unprivileged;
    const GuardedResult r = runGuarded(run);
    EXPECT_FALSE(r.hung);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, c.message(out) + "\n");
    EXPECT_EQ(folderEntries(out), c.left);
    for (const char* userFile : {"/show.wav", "/rows.txt"}) {
      if (fs::is_regular_file(out + userFile)) {
        EXPECT_EQ(readFile(out + userFile), userBytes) << userFile;
      }
    }
    if (fs::is_directory(out + "/shots")) {
      EXPECT_EQ(folderEntries(out + "/shots"),
                c.status == 0 ? std::vector<std::string>{"3000.png"} : std::vector<std::string>{});
    }
  }
}

// Two outputs that name one file, whatever names they use, are refused before the show starts:
// one of them would be lost. Devices that take any number of writers (/dev/null) are not one file.
TEST(RunOutputs, TwoOutputsNamingOneFileAreRefusedBeforeTheShow) {
  struct Case {
    const char* name;
    std::map<std::string, std::string> env;  // "{out}" stands for the case's folder
    std::string line;                        // empty: the show plays
  };
  const std::string same = ": each output needs a file of its own";
  const Case cases[] = {
      {"one name",
       {{"MORVANE_TRACE", "{out}/o.out"}, {"MORVANE_WAV", "{out}/o.out"}},
       "MORVANE_TRACE and MORVANE_WAV name the same file (\"{out}/o.out\" and \"{out}/o.out\")" + same},
      {"another spelling",
       {{"MORVANE_WAV", "{out}/o.out"}, {"MORVANE_ROWS", "{out}/sub/../o.out"}},
       "MORVANE_WAV and MORVANE_ROWS name the same file (\"{out}/o.out\" and \"{out}/sub/../o.out\")" + same},
      {"a link",
       {{"MORVANE_TRACE", "{out}/link"}, {"MORVANE_ROWS", "{out}/file"}},
       "MORVANE_TRACE and MORVANE_ROWS name the same file (\"{out}/link\" and \"{out}/file\")" + same},
      {"a descriptor",
       {{"MORVANE_TRACE", "/dev/stdout"}, {"MORVANE_WAV", "/dev/fd/1"}},
       "MORVANE_TRACE and MORVANE_WAV name the same file (\"/dev/stdout\" and \"/dev/fd/1\")" + same},
      {"/dev/null twice", {{"MORVANE_TRACE", "/dev/null"}, {"MORVANE_WAV", "/dev/null"}}, ""},
      {"two files", {{"MORVANE_TRACE", "{out}/trace.txt"}, {"MORVANE_WAV", "{out}/show.wav"}}, ""},
  };
  // The line quotes each name as every message of the program does (cut when long).
  const auto place = [](std::string text, const std::string& out) {
    for (size_t at; (at = text.find("\"{out}")) != std::string::npos;) {
      const size_t end = text.find('"', at + 1);
      const std::string name = out + text.substr(at + 6, end - at - 6);
      text.replace(at, end + 1 - at, quotedValue(name));
    }
    for (size_t at; (at = text.find("{out}")) != std::string::npos;) text.replace(at, 5, out);
    return text;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = dataFolder(std::string("same-output-") + c.name, {"vt.dat", "intro.xm", "main.xm"});
    fs::create_directory(out + "/sub");
    writeFile(out + "/file", userBytes);
    fs::create_symlink("file", out + "/link");
    ProgramOptions run;
    run.cwd = dataFolder("same-output-data");
    run.env = {{"MORVANE_CLOCK", "virtual"}, {"MORVANE_SOUND", "rate=8000,mode=mono"}};
    for (const auto& [name, value] : c.env) run.env[name] = place(value, out);
    const ProgramRun r = runProgram(run);
    if (c.line.empty()) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "morvane: " + place(c.line, out) + "\n");
      EXPECT_EQ(r.out, "") << "refused before the show starts";
      EXPECT_FALSE(fs::exists(out + "/o.out"));
    }
    EXPECT_EQ(readFile(out + "/file"), userBytes);
  }
}

// A file that an output replaces keeps its mode: a private file stays private.
TEST(RunOutputs, AReplacedFileKeepsItsMode) {
  const struct {
    const char* setting;
    const char* file;
    mode_t mode;
  } cases[] = {{"MORVANE_TRACE", "trace.txt", 0600},
               {"MORVANE_WAV", "show.wav", 0640},
               {"MORVANE_ROWS", "rows.txt", 0604}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    const std::string out = dataFolder(std::string("mode-") + c.file, {"vt.dat", "intro.xm", "main.xm"});
    const std::string path = out + "/" + c.file;
    writeFile(path, userBytes);
    chmod(path.c_str(), c.mode);
    ProgramOptions run;
    run.cwd = dataFolder("mode-data");
    run.env = {{"MORVANE_CLOCK", "virtual"}, {"MORVANE_SOUND", "rate=8000,mode=mono"}, {c.setting, path}};
    const ProgramRun r = runProgram(run);
    EXPECT_EQ(r.status, 0) << r.err;
    struct stat st = {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_NE(readFile(path), userBytes) << "replaced";
    EXPECT_EQ(st.st_mode & 07777, c.mode);
  }
}

// Any name the file system takes works, up to its 255 bytes: the file written aside under a
// temporary name of its own must fit too.
TEST(RunOutputs, NamesAsLongAsTheFileSystemTakesWork) {
  for (const size_t length : {size_t(243), size_t(250), size_t(255)}) {
    SCOPED_TRACE(length);
    const std::string out = dataFolder("long-" + std::to_string(length), {"vt.dat", "intro.xm", "main.xm"});
    std::map<std::string, std::string> names;
    for (const char* setting : {"MORVANE_TRACE", "MORVANE_WAV", "MORVANE_ROWS"}) {
      // Three names of the same length that differ in their first letter.
      names[setting] = std::string(1, setting[8]) + std::string(length - 1, 'n');
    }
    ProgramOptions run;
    run.cwd = dataFolder("long-data");
    run.env = {{"MORVANE_CLOCK", "virtual"}, {"MORVANE_SOUND", "rate=8000,mode=mono"}};
    for (const auto& [setting, name] : names) run.env[setting] = out + "/" + name;
    const ProgramRun r = runProgram(run);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    std::vector<std::string> expected;
    for (const auto& [setting, name] : names) expected.push_back(name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(folderEntries(out), expected);
  }
}

// A file the user may write in a folder they may not is written in place, as any program would;
// a write that fails partway there says that the file is incomplete.
TEST(RunOutputs, AWritableFileInAFolderThatIsNotIsWrittenInPlace) {
  if (!canRunUnprivileged()) GTEST_SKIP() << "cannot run as an unprivileged user";
  const struct {
    const char* name;
    const char* setting;
    long fileSizeLimit;
    std::string line;  // empty: written whole
  } cases[] = {
      {"trace", "MORVANE_TRACE", -1, ""},
      {"wav", "MORVANE_WAV", -1, ""},
      {"wav on a full disk", "MORVANE_WAV", 100'000,
       "morvane: cannot write the sound file {file}: File too large (written in place, as its folder takes no "
       "new file: it is incomplete)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = dataFolder(std::string("in-place-") + c.name, {"vt.dat", "intro.xm", "main.xm"});
    const std::string file = out + "/output";
    writeFile(file, userBytes);
    chmod(file.c_str(), 0666);
    chmod(out.c_str(), 0755);
    GuardedRun run;
    run.program = MORVANE_PROGRAM;
    run.cwd = dataFolder("in-place-data");
    run.env = {{"MORVANE_CLOCK", "virtual"}, {"MORVANE_SOUND", "rate=8000,mode=mono"}, {c.setting, file}};
    run.unprivileged = true;
    run.fileSizeLimit = c.fileSizeLimit;
    const GuardedResult r = runGuarded(run);
    EXPECT_FALSE(r.hung);
    EXPECT_EQ(folderEntries(out), std::vector<std::string>{"output"});
    if (c.line.empty()) {
      EXPECT_EQ(r.status, 0);
      EXPECT_EQ(r.err, "");
      const std::string written = readFile(file);
      EXPECT_EQ(written.substr(0, 4), std::string(c.setting) == "MORVANE_WAV" ? "RIFF" : "1000");
    } else {
      std::string line = c.line;
      line.replace(line.find("{file}"), 6, file);
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, line + "\n");
    }
  }
}

// An output named by a descriptor that is open for reading only says so.
TEST(RunOutputs, ADescriptorOpenForReadingSaysSo) {
  const std::string out = dataFolder("read-only-descriptor");
  EXPECT_EQ(shellOutput("cd '" + out +
                        "' && env -i PATH=/usr/bin:/bin MORVANE_CLOCK=virtual MORVANE_TRACE=/dev/fd/3 '" +
                        MORVANE_PROGRAM + "' 3</dev/null 2>&1 >/dev/null; echo \"status $?\""),
            "morvane: cannot write the trace file /dev/fd/3: descriptor 3 is open for reading only\nstatus 1\n");
}

// With standard output closed the end text goes nowhere: the WAV and the trace are the same
// bytes as those of a run with it open.
TEST(RunOutputs, ClosedStandardOutputLeavesTheOutputFilesAlone) {
  std::string wavs[2], traces[2];
  for (int closed = 0; closed < 2; ++closed) {
    const std::string out = dataFolder("closed-out-" + std::to_string(closed), {"vt.dat", "intro.xm", "main.xm"});
    GuardedRun run;
    run.program = MORVANE_PROGRAM;
    run.cwd = dataFolder("closed-data");
    run.env = {{"MORVANE_CLOCK", "virtual"},
               {"MORVANE_WAV", out + "/show.wav"},
               {"MORVANE_TRACE", out + "/trace.txt"},
               {"MORVANE_SOUND", "rate=8000,mode=mono"}};
    run.closeStdout = closed == 1;
    const GuardedResult r = runGuarded(run);
    EXPECT_EQ(r.status, 0) << closed;
    EXPECT_EQ(r.err, "") << closed;
    wavs[closed] = readFile(out + "/show.wav");
    traces[closed] = readFile(out + "/trace.txt");
  }
  EXPECT_GT(wavs[0].size(), 44u);
  EXPECT_TRUE(wavs[0] == wavs[1]);
  EXPECT_EQ(traces[0], traces[1]);
  EXPECT_EQ(traces[1].find("Shutdown"), std::string::npos);
}

// A break signal that reaches the program before it could set up its handlers (here: pending
// and blocked when it starts) still ends the show the orderly way, at its first check.
TEST(RunOutputs, ABreakSignalPendingAtStartEndsTheShowTheOrderlyWay) {
  for (int sig : {SIGINT, SIGTERM}) {
    const std::string out = dataFolder("pending-out-" + std::to_string(sig), {"vt.dat", "intro.xm", "main.xm"});
    GuardedRun run;
    run.program = MORVANE_PROGRAM;
    run.cwd = dataFolder("pending-data");
    run.env = {{"MORVANE_CLOCK", "virtual"}, {"MORVANE_TRACE", out + "/trace.txt"}};
    run.pendingSignal = sig;
    const GuardedResult r = runGuarded(run);
    EXPECT_EQ(r.status, 0) << sig;
    EXPECT_TRUE(r.out.ends_with(endText(0))) << sig << ": " << r.out;
    // The break came before the intro: the show ended at once.
    EXPECT_EQ(readFile(out + "/trace.txt"), "0 shutdown 0\n") << sig;
  }
}

}  // namespace

namespace {

// Every signal that stops a run from outside (Ctrl+C, SIGTERM, a closed terminal or SSH
// connection, Ctrl+\) ends the show the orderly way: the end text, the trace and the song
// readings put in place, nothing written aside left over, and the terminal given back its echo
// and line mode (the show switched it off while it played).
TEST(RunOutputs, EveryStoppingSignalEndsTheShowTheOrderlyWayAndRestoresTheTerminal) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    SCOPED_TRACE(strsignal(sig));
    const std::string out = dataFolder("signal-out-" + std::to_string(sig), {"vt.dat", "intro.xm", "main.xm"});
    GuardedRun run;
    run.program = MORVANE_PROGRAM;
    run.cwd = dataFolder("signal-data");
    run.env = {{"MORVANE_SOUND", "device=none"},
               {"MORVANE_TRACE", out + "/trace.txt"},
               {"MORVANE_ROWS", out + "/rows.txt"}};
    run.terminal = true;
    run.terminalInput = true;
    run.signal = sig;
    run.signalAfterMs = 2500;  // the intro plays: the picture is on and the terminal is raw
    const GuardedResult r = runGuarded(run);
    EXPECT_FALSE(r.hung);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.ends_with(endText(0))) << r.out;
    EXPECT_TRUE(r.terminalCooked);
    EXPECT_EQ(folderEntries(out), (std::vector<std::string>{"rows.txt", "trace.txt"}));
    EXPECT_TRUE(readFile(out + "/trace.txt").ends_with(" shutdown 0\n")) << readFile(out + "/trace.txt");
  }
}

// Standard output is a pipe whose reader has gone ("morvane | head -1" once head has its line):
// the failed write is said in one line, the show ends as on a break and the files it writes are
// completed; the status is 1, as for any output that could not be written.
TEST(RunOutputs, AStandardOutputWithoutReaderEndsTheShowAndCompletesTheFiles) {
  const std::string out = dataFolder("pipe-out", {"vt.dat", "intro.xm", "main.xm"});
  GuardedRun run;
  run.program = MORVANE_PROGRAM;
  run.cwd = dataFolder("pipe-data");
  run.env = {{"MORVANE_CLOCK", "virtual"},
             {"MORVANE_TRACE", out + "/trace.txt"},
             {"MORVANE_WAV", out + "/show.wav"},
             {"MORVANE_SOUND", "rate=8000,mode=mono"}};
  run.stdoutReaderGone = true;
  const GuardedResult r = runGuarded(run);
  EXPECT_FALSE(r.hung);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "morvane: cannot write the standard output: the program reading it has ended\n");
  // The first line went nowhere: the show ended before its first song, so no sound was mixed,
  // and nothing written aside is left.
  EXPECT_EQ(folderEntries(out), std::vector<std::string>{"trace.txt"});
  EXPECT_TRUE(readFile(out + "/trace.txt").ends_with(" shutdown 0\n")) << readFile(out + "/trace.txt");
}

}  // namespace

namespace {

// An output named by a descriptor's path is written through that descriptor, in place: the
// program's own text and the trace both reach the file standard output points at, and a FIFO
// that no program reads is refused at once in one line instead of holding the run.
TEST(RunOutputs, OutputsNamingADescriptorOrAFifoAreWrittenInPlace) {
  const std::string out = dataFolder("descriptor-out", {"vt.dat", "intro.xm", "main.xm"});
  const std::string data = dataFolder("descriptor-data");
  // The descriptor's path, or a link to it.
  const std::string link = dataFolder("descriptor-link", {"vt.dat", "intro.xm", "main.xm"}) + "/trace.txt";
  fs::create_symlink("/dev/stdout", link);
  for (const std::string& trace : {std::string("/dev/stdout"), link}) {
    SCOPED_TRACE(trace);
    const std::string command = "cd '" + data +
                                "' && env -i PATH=/usr/bin:/bin MORVANE_CLOCK=virtual MORVANE_KEYS=3000 " +
                                "MORVANE_TRACE='" + trace + "' '" + MORVANE_PROGRAM + "' >>'" + out + "/both.txt'";
    writeFile(out + "/both.txt", "earlier\n");
    ASSERT_EQ(std::system(command.c_str()), 0);
    const std::string both = readFile(out + "/both.txt");
    EXPECT_EQ(both.rfind("earlier\nUse: -h for help menu\n", 0), 0u) << both;
    EXPECT_NE(both.find(" shutdown 0\n"), std::string::npos) << both;
    EXPECT_NE(both.find("Shutdown code:0"), std::string::npos) << both;
    EXPECT_EQ(folderEntries(out), std::vector<std::string>{"both.txt"});
  }

  mkfifo((out + "/fifo").c_str(), 0600);
  for (const char* setting : {"MORVANE_TRACE", "MORVANE_ROWS"}) {
    SCOPED_TRACE(setting);
    GuardedRun run;
    run.program = MORVANE_PROGRAM;
    run.cwd = data;
    run.env = {{"MORVANE_CLOCK", "virtual"}, {"MORVANE_KEYS", "3000"}, {setting, out + "/fifo"}};
    const GuardedResult r = runGuarded(run);
    EXPECT_FALSE(r.hung);
    EXPECT_EQ(r.status, 1);
    const std::string what = std::string(setting) == "MORVANE_TRACE" ? "trace file" : "song readings file";
    EXPECT_EQ(r.err, "morvane: cannot write the " + what + " " + out + "/fifo: no program is reading it\n");
  }
}

}  // namespace
