// The show in a window on a private Xvfb display: the window picks how it draws (the processor's
// scale where OpenGL is a software rasterizer, as on Xvfb; SDL's renderer when asked for), shows
// the show's pictures either way, with reduced flashing too, and ends the orderly way on SIGTERM.
// Skipped, saying why, when Xvfb cannot start.
#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "hosts/sdl/x_client.h"
#include "hosts/sdl/xvfb_display.h"
#include "support/run_program.h"

namespace {

// The present log's lines after its first: machine time, refresh shown, pictures dropped, host time.
struct Present {
  long long machineNs;
  unsigned long long refresh;
};

std::vector<Present> presents(std::istream& log) {
  std::vector<Present> all;
  std::string line;
  while (std::getline(log, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream l(line);
    Present p{};
    if (l >> p.machineNs >> p.refresh) all.push_back(p);
  }
  return all;
}

struct DrawingCase {
  const char* present;   // MORVANE_PRESENT, empty: chosen by the window
  const char* drawnBy;   // how the present log says it draws
  bool reduced = false;  // MORVANE_FLASHING=reduced: the limiter's pictures
};

class WindowDrawing : public testing::TestWithParam<DrawingCase> {};

// Xvfb's OpenGL is Mesa's software rasterizer, so the window's own choice is the processor.
INSTANTIATE_TEST_SUITE_P(Choices, WindowDrawing,
                         testing::Values(DrawingCase{"", "# cpu: instead of"}, DrawingCase{"gpu", "# gpu: "},
                                         DrawingCase{"", "# cpu: instead of", true},
                                         DrawingCase{"gpu", "# gpu: ", true}),
                         [](const testing::TestParamInfo<DrawingCase>& info) {
                           return std::string(*info.param.present ? info.param.present : "chosen") +
                                  (info.param.reduced ? "_reduced_flashing" : "");
                         });

TEST_P(WindowDrawing, ShowsTheShowsPicturesAndEndsOnSigterm) {
  XvfbDisplay x;
  std::string why;
  if (!x.start(why)) GTEST_SKIP() << why;
  const std::string folder = dataFolder(std::string("window_") + (*GetParam().present ? GetParam().present : "auto") +
                                        (GetParam().reduced ? "_reduced" : ""));
  ProgramOptions options;
  options.cwd = folder;
  options.env = {{"DISPLAY", x.display()},
                 {"MORVANE_SOUND", "device=none"},
                 {"MORVANE_PRESENT_LOG", folder + "/presents"}};
  if (*GetParam().present) options.env["MORVANE_PRESENT"] = GetParam().present;
  if (GetParam().reduced) options.env["MORVANE_FLASHING"] = "reduced";
  // In the sanitizer build: D-Bus and Mesa's drivers, which SDL loads and unloads, keep blocks
  // past the end of the process, and LeakSanitizer reports them with no module name to suppress
  // them by. The show's own memory is checked for leaks by the headless runs.
  options.env["ASAN_OPTIONS"] = "detect_leaks=0:abort_on_error=0";
  // The intro's first picture is up at one second of machine time; SIGTERM comes well after.
  options.signal = SIGTERM;
  options.signalAfterMs = 4000;
  options.killAfterMs = 60000;
  const ProgramRun run = runProgram(options);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err.find("no display"), std::string::npos) << run.err;

  std::istringstream log(readFile(folder + "/presents"));
  std::string first;
  std::getline(log, first);
  EXPECT_EQ(first.rfind(GetParam().drawnBy, 0), 0u) << first;
  // Presents of pictures that the show scanned out (refresh 0 is the blank one before them).
  std::set<unsigned long long> refreshes;
  for (const Present& p : presents(log)) {
    if (p.refresh > 0) refreshes.insert(p.refresh);
  }
  EXPECT_FALSE(refreshes.empty()) << "no picture of the show was presented";
}

// Started later in the show (MORVANE_START), the window shows nothing on the way there: the
// first picture it presents is the refresh at the start. The start is in a stretch where the
// picture holds still, so no newer picture can take its place before the window draws it.
TEST(Window, StartedLaterTheFirstPictureShownIsTheRefreshAtTheStart) {
  XvfbDisplay x;
  std::string why;
  if (!x.start(why)) GTEST_SKIP() << why;
  const std::string folder = dataFolder("window_start");
  ProgramOptions options;
  options.cwd = folder;
  options.env = {{"DISPLAY", x.display()},
                 {"MORVANE_SOUND", "device=none"},
                 {"MORVANE_PRESENT_LOG", folder + "/presents"},
                 {"MORVANE_START", "0:40.005"},
                 {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0"}};
  options.signal = SIGTERM;
  options.signalAfterMs = 4000;
  options.killAfterMs = 60000;
  const ProgramRun run = runProgram(options);
  EXPECT_EQ(run.status, 1) << run.err;  // a break in the main show
  EXPECT_EQ(run.err, "") << "no line about the display or the sound";
  std::istringstream log(readFile(folder + "/presents"));
  const std::vector<Present> shown = presents(log);
  ASSERT_FALSE(shown.empty()) << "nothing was presented";
  EXPECT_EQ(shown.front().refresh, 2801u);  // 40.005 s is between refreshes 2800 and 2801
  EXPECT_GE(shown.front().machineNs, 40'005'000'000);
}

// The present log follows the rules of the run's other outputs: a failure is one line with its
// reason and status 1, and a FIFO that no program reads is refused at once instead of holding
// the window (and the signals) forever.
TEST(Window, APresentLogThatCannotBeWrittenIsOneLine) {
  XvfbDisplay x;
  std::string why;
  if (!x.start(why)) GTEST_SKIP() << why;
  struct Case {
    const char* name;
    std::string log;  // in the case's folder unless absolute
    std::string reason;
  };
  const Case cases[] = {
      {"a FIFO without reader", "fifo", "no program is reading it"},
      {"/dev/full", "/dev/full", "No space left on device"},
      {"a missing folder", "none/presents", "No such file or directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = dataFolder(std::string("present-log-") + c.name);
    mkfifo((folder + "/fifo").c_str(), 0600);
    const std::string log = c.log[0] == '/' ? c.log : folder + "/" + c.log;
    ProgramOptions options;
    options.cwd = folder;
    options.env = {{"DISPLAY", x.display()},
                   {"MORVANE_SOUND", "device=none"},
                   {"MORVANE_PRESENT_LOG", log},
                   {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0"}};
    options.signal = SIGTERM;
    options.signalAfterMs = 3000;
    options.killAfterMs = 60000;
    const ProgramRun run = runProgram(options);
    EXPECT_FALSE(run.killed);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "morvane: cannot write the present log " + log + ": " + c.reason + "\n");
  }
}

// F12 saves the picture and says where, with its folder. Where it cannot be saved (the current
// folder is gone) that is one line with its reason, the show plays on, and the run ends with
// status 1: a screenshot the viewer asked for and did not get is a failed output like any other.
TEST(Window, F12SaysWhereThePictureWentOrWhyItCouldNot) {
  XvfbDisplay x;
  std::string why;
  if (!x.start(why)) GTEST_SKIP() << why;
  for (const bool folderGone : {false, true}) {
    SCOPED_TRACE(folderGone ? "the folder is gone" : "saved");
    const std::string folder = dataFolder(folderGone ? "screenshot-gone" : "screenshot-saved");
    ProgramOptions options;
    options.cwd = folder;
    options.env = {{"DISPLAY", x.display()},
                   {"MORVANE_SOUND", "device=none"},
                   {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0"}};
    options.killAfterMs = 120000;
    // Once the window shows (however long a busy machine takes), F12 is pressed in it, the folder
    // gone first where it goes, and the window is closed: the show ends as a key would end the
    // intro, after the picture was taken.
    std::atomic<bool> pressed{false}, ended{false};
    std::thread viewer([&] {
      while (!ended && !pressed) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!windowShown(x.display(), "morvane")) continue;
        if (folderGone) std::filesystem::remove_all(folder);
        pressed = pressKeyIn(x.display(), "morvane", "F12") && closeWindow(x.display(), "morvane");
      }
    });
    const ProgramRun run = runProgram(options);
    ended = true;
    viewer.join();
    ASSERT_TRUE(pressed) << "the window never showed";
    EXPECT_FALSE(run.killed);
    if (folderGone) {
      EXPECT_EQ(run.status, 1);
      EXPECT_EQ(run.err, "morvane: screenshot failed: cannot write morvane-001.png: No such file or directory\n");
    } else {
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(run.err, "morvane: screenshot saved as " + folder + "/morvane-001.png\n");
      EXPECT_TRUE(std::filesystem::is_regular_file(folder + "/morvane-001.png"));
    }
  }
}

// The window lost under the show, by another client destroying it or by the X server going away,
// ends the show as closing the window does: its end text, its trace completed and put in place,
// one line on stderr. The lost server is also a failure of the run (status 1).
TEST(Window, ALostWindowOrDisplayEndsTheShowTheOrderlyWay) {
  struct Case {
    const char* what;
    bool serverGone;
    int status;
  };
  for (const Case& c : {Case{"destroyed by another client", false, 0}, Case{"the server gone", true, 1}}) {
    SCOPED_TRACE(c.what);
    XvfbDisplay x;
    std::string why;
    if (!x.start(why)) GTEST_SKIP() << why;
    const std::string folder = dataFolder(c.serverGone ? "display-lost" : "window-destroyed");
    ProgramOptions options;
    options.cwd = folder;
    options.env = {{"DISPLAY", x.display()},
                   {"MORVANE_SOUND", "device=none"},
                   {"MORVANE_TRACE", "t.txt"},
                   {"ASAN_OPTIONS", "detect_leaks=0:abort_on_error=0"}};
    options.killAfterMs = 120000;
    std::atomic<bool> lost{false}, ended{false};
    std::thread other([&] {
      while (!ended && !lost) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!windowShown(x.display(), "morvane")) continue;
        // A moment of pictures first, so that the next ones go to what is gone.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (c.serverGone) {
          x.stop();
          lost = true;
        } else {
          lost = destroyWindow(x.display(), "morvane");
        }
      }
    });
    const ProgramRun run = runProgram(options);
    ended = true;
    other.join();
    ASSERT_TRUE(lost) << "the window never showed";
    EXPECT_FALSE(run.killed);
    EXPECT_EQ(run.status, c.status);
    EXPECT_TRUE(run.out.ends_with("Shutdown code:0")) << run.out;
    EXPECT_EQ(run.err, c.serverGone
                           ? "morvane: the connection to the display " + x.display() + " was lost; the show ends\n"
                           : "morvane: the window was destroyed by another program; the show ends\n");
    EXPECT_TRUE(readFile(folder + "/t.txt").ends_with("shutdown 0\n"));
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      EXPECT_FALSE(entry.path().filename().string().ends_with(".part")) << entry.path();
  }
}

}  // namespace
