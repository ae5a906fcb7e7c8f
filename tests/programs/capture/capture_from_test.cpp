// The capture's --from and a run started at the same moment (MORVANE_START) agree: the capture's
// first frames are the pictures the started run's viewer (the window, the page) is given first.
// The started run is the program's own machine, in a child process of the test with a viewer
// that writes what it is given, in virtual time so that both are the same run.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "outputs/png_writer.h"
#include "platform/host.h"
#include "platform/show_moment.h"
#include "show/driver.h"
#include "support/run_program.h"

namespace fs = std::filesystem;

namespace {

constexpr int framesCompared = 6;

// The picture as 8-bit red, green and blue; empty when it cannot be read.
std::vector<uint8_t> rgb(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) || image.width != 320 || image.height != 200) {
    return {};
  }
  return pixels;
}

// What a viewer is given: the first pictures, as view-NNN.png, and the refresh of the first.
struct FirstPictures final : ScanoutObserver {
  FirstPictures(VirtualPc& pc, std::string dir) : pc(pc), dir(std::move(dir)) {}
  bool viewer() const override { return true; }
  void onScanout(const Scanout& s) override {
    if (count == 0) firstRefresh = s.refresh;
    if (count < framesCompared) {
      char name[32];
      std::snprintf(name, sizeof name, "/view-%03d.png", count);
      std::string error;
      writeIndexedPng(dir + name, s.pixels.data(), 320, 200, s.palette, error);
    } else if (count == framesCompared) {
      pc.requestBreak();
    }
    ++count;
  }
  VirtualPc& pc;
  std::string dir;
  int count = 0;
  uint64_t firstRefresh = 0;
};

// Runs the show in a child started at `startNs`; returns the refresh of the first picture the
// viewer was given (0 when none), its pictures being in `dir`.
uint64_t startedRun(const std::string& dir, int64_t startNs) {
  int fds[2];
  if (pipe(fds) != 0) return 0;
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::freopen("/dev/null", "w", stdout);
    if (chdir(dir.c_str()) != 0) _exit(1);
    MachineOptions options;
    options.startNs = startNs;
    uint64_t first = 0;
    {
      VirtualPc pc(options);
      FirstPictures viewer(pc, dir);
      pc.addObserver(&viewer);
      char name[] = "morvane";
      char* argv[] = {name, nullptr};
      pc.run([&] { showMain(1, argv); });
      pc.finish();
      first = viewer.firstRefresh;
    }
    (void)!write(fds[1], &first, sizeof first);
    _exit(0);
  }
  close(fds[1]);
  uint64_t first = 0;
  if (read(fds[0], &first, sizeof first) != sizeof first) first = 0;
  close(fds[0]);
  waitpid(pid, nullptr, 0);
  return first;
}

TEST(CaptureFrom, TheCapturesFirstFramesAreWhatARunStartedThereShowsFirst) {
  // The torus's entry (between two refreshes), a moment on a refresh, and one in M:SS.
  for (const std::string from : {"51.3285", "130", "2:45.7"}) {
    int64_t fromNs = 0;
    ASSERT_TRUE(parseShowMoment(from, fromNs));
    const std::string dir = dataFolder("capture-from-" + from);
    const std::string frames = dir + "/capture/";
    char to[32];
    std::snprintf(to, sizeof to, "%.6f", double(fromNs) / 1e9 + (framesCompared - 0.5) / 70.0);
    const std::string command = "cd '" + std::string(MORVANE_BUILD_DIR) +
                                "' && ./morvane-capture --square-pixels --from " + from + " --to " + to + " '" +
                                frames + "' </dev/null >/dev/null 2>'" + dir + "/err'";
    ASSERT_EQ(std::system(command.c_str()), 0) << readFile(dir + "/err");

    const uint64_t firstRefresh = startedRun(dir, fromNs);
    EXPECT_EQ(firstRefresh, uint64_t((__int128(fromNs) * 70 + 999'999'999) / 1'000'000'000))
        << "the first picture is the refresh at or after " << from;
    for (int i = 0; i < framesCompared; ++i) {
      char captured[32], viewed[32];
      std::snprintf(captured, sizeof captured, "%06d.png", i);
      std::snprintf(viewed, sizeof viewed, "view-%03d.png", i);
      const std::vector<uint8_t> a = rgb(frames + captured), b = rgb(dir + "/" + viewed);
      ASSERT_FALSE(a.empty()) << from << ": no captured frame " << i;
      ASSERT_FALSE(b.empty()) << from << ": no picture " << i << " given to the viewer";
      EXPECT_TRUE(a == b) << "from " << from << ": frame " << i << " differs";
    }
    EXPECT_FALSE(fs::exists(frames + "000006.png"));
  }
}

}  // namespace
