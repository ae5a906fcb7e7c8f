// Starting the virtual PC: the backend is chosen from the environment (virtual time, a window,
// or real time without a window when no display can be opened), then the show's main runs on it.
#include <pthread.h>
#include <signal.h>

#include <cstdio>

#include "hosts/native/break_signals.h"
#include "outputs/frame_shots.h"
#include "hosts/native/host_sound.h"
#include "platform/machine_core.h"
#include "outputs/run_outputs.h"
#include "hosts/sdl/sdl_backend.h"
#include "platform/show_main.h"
#include "platform/std_descriptors.h"
#include "hosts/terminal/terminal_keys.h"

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

int runHeadless(const MachineOptions& options, int argc, char** argv, int (*showMain)(int, char**),
                NoWindowNotice* notice = nullptr) {
  // The host's sound system starts only when the show asks for a device.
  Machine machine(options, makeTimeBase(options.virtualTime), [notice] {
    if (notice) notice->say();
    return openHostSound();
  });
  std::unique_ptr<FrameShots> shots;
  if (!options.shotTimesMs.empty()) {
    shots = std::make_unique<FrameShots>(options.shotsDir, options.shotTimesMs);
    machine.addObserver(shots.get());
  }
  if (notice) machine.addObserver(notice);
  TerminalKeys terminal;
  if (!options.virtualTime) {
    machine.addObserver(&terminal);
    machine.setKeySource([&terminal] { return terminal.poll(); });
  }
  installBreakSignals(&machine);
  const int status = morvane_run_show_main(argc, argv, showMain);
  removeBreakSignals();
  machine.finish();
  return status;
}

// The run's side outputs (trace, WAV, frame shots) are completed after the show; one that could
// not be written makes the status 1, whatever the show's own code.
int withOutputs(int status) {
  completeRunOutputs();
  return anyOutputFailed() ? 1 : status;
}

}  // namespace

int runVirtualPc(int argc, char** argv, int (*showMain)(int, char**)) {
  // Before anything else: no file may take a closed standard descriptor, and a break that comes
  // while the machine is still being set up is kept for it.
  openStandardDescriptors();
  catchBreakSignals();
  MachineOptions options;
  std::string error;
  if (!machineOptionsFromEnvironment(options, error) ||
      (!options.shotTimesMs.empty() && !FrameShots::checkFolder(options.shotsDir, error))) {
    std::fprintf(stderr, "morvane: %s\n", error.c_str());
    return 1;
  }
  if (!options.virtualTime) {
    if (!options.keyTimesMs.empty() || !options.wavPath.empty()) {
      std::fputs("morvane: MORVANE_KEYS and MORVANE_WAV need MORVANE_CLOCK=virtual\n", stderr);
      return 1;
    }
    int status = 0;
    std::string why;
    if (runInWindow(options, argc, argv, showMain, status, why)) return withOutputs(status);
    NoWindowNotice notice(why);
    return withOutputs(runHeadless(options, argc, argv, showMain, &notice));
  }
  return withOutputs(runHeadless(options, argc, argv, showMain));
}
