// Starting the virtual PC natively: the backend is chosen from the environment (virtual time, a
// window, or real time without a window when no display can be opened), then the show's main
// runs on it.
#include <cstdio>

#include "hosts/native/break_signals.h"
#include "hosts/native/console.h"
#include "hosts/native/data_files_notice.h"
#include "hosts/native/native_frontend.h"
#include "hosts/sdl/sdl_backend.h"
#include "hosts/start/host_sound.h"
#include "hosts/terminal/terminal_keys.h"
#include "outputs/frame_shots.h"
#include "platform/std_descriptors.h"
#include "run/show_run.h"

namespace {

// Says once that the show plays without a window, when the show is about to play: when it first
// asks for a sound device (so the line comes before any about the sound) or switches to its
// graphics mode. A run that ends before (the usage, a refused command line) has nothing to say
// about windows.
class NoWindowNotice : public ScanoutObserver {
 public:
  explicit NoWindowNotice(std::string why) : why_(std::move(why)) {}
  void onScanout(const Scanout&) override {}
  void onVideoMode(bool graphics) override {
    if (graphics) say();
  }
  bool watchesPicture() const override { return false; }
  void say() {
    if (said_) return;
    said_ = true;
    std::fflush(stdout);
    std::fprintf(stderr, "morvane: no display (%s); playing without a window\n", why_.c_str());
  }

 private:
  std::string why_;
  bool said_ = false;
};

// Real time or virtual time on this thread; in real time the terminal's keys are the show's.
int runHeadless(const RunSettings& settings, int argc, char** argv, int (*showMain)(int, char**),
                NoWindowNotice* notice = nullptr) {
  // The host's sound system starts only when the show asks for a device.
  ShowRun run(settings, nativeFrontend(settings.machine.virtualTime, [notice](const std::function<bool()>& stop) {
                if (notice) notice->say();
                return openHostSound(stop);
              }));
  VirtualPc& machine = run.machine();
  if (notice) machine.addObserver(notice);
  TerminalKeys terminal;
  if (!settings.machine.virtualTime) {
    machine.addObserver(&terminal);
    machine.setKeySource([&terminal] { return terminal.poll(); });
  }
  installBreakSignals(&machine);
  const int status = run.play(argc, argv, showMain);
  removeBreakSignals();
  return run.finish(status);
}

}  // namespace

int runVirtualPc(int argc, char** argv, int (*showMain)(int, char**)) {
  // Before anything else: the console a Windows GUI program was started from, no file may take a
  // closed standard descriptor, and a break that comes while the machine is still being set up is
  // kept for it.
  useParentConsole();
  openStandardDescriptors();
  catchBreakSignals();
  RunSettings settings;
  std::string error;
  if (!runSettingsFromEnvironment(settings, error) ||
      (!settings.shotTimesMs.empty() && !FrameShots::checkFolder(settings.shotsDir, error))) {
    std::fprintf(stderr, "morvane: %s\n", error.c_str());
    return 1;
  }
  sayUnreadableDataFilesBeforeFirstOpen();
  if (!settings.machine.virtualTime) {
    if (!settings.machine.keyTimesMs.empty() || !settings.wavPath.empty()) {
      std::fputs("morvane: MORVANE_KEYS and MORVANE_WAV need MORVANE_CLOCK=virtual\n", stderr);
      return 1;
    }
    int status = 0;
    std::string why;
    if (runInWindow(settings, openHostSound, argc, argv, showMain, status, why)) return status;
    NoWindowNotice notice(why);
    return runHeadless(settings, argc, argv, showMain, &notice);
  }
  return runHeadless(settings, argc, argv, showMain);
}
