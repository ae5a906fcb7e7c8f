// Starting the virtual PC: the backend is chosen from the environment (virtual time, a window,
// or real time without a window when no display can be opened), then the show's main runs on it.
#include <pthread.h>
#include <signal.h>

#include <cstdio>

#include "platform/break_signals.h"
#include "platform/frame_shots.h"
#include "platform/host_sound.h"
#include "platform/machine_core.h"
#include "platform/run_outputs.h"
#include "platform/sdl_backend.h"
#include "platform/show_main.h"
#include "platform/std_descriptors.h"
#include "platform/terminal_keys.h"

namespace {

int runHeadless(const MachineOptions& options, int argc, char** argv, int (*showMain)(int, char**)) {
  // The host's sound system starts only when the show asks for a device.
  Machine machine(options, makeTimeBase(options.virtualTime), openHostSound);
  std::unique_ptr<FrameShots> shots;
  if (!options.shotTimesMs.empty()) {
    shots = std::make_unique<FrameShots>(options.shotsDir, options.shotTimesMs);
    machine.addObserver(shots.get());
  }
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
    std::fprintf(stderr, "morvane: no display (%s); playing without a window\n", why.c_str());
  }
  return withOutputs(runHeadless(options, argc, argv, showMain));
}

// ---- the in-process machine ----------------------------------------------------------------

VirtualPc::VirtualPc(const MachineOptions& options) {
  MachineOptions o = options;
  o.virtualTime = true;
  machine_ = std::make_unique<Machine>(o, makeTimeBase(true));
}

VirtualPc::~VirtualPc() = default;

void VirtualPc::addObserver(ScanoutObserver* observer) { machine_->addObserver(observer); }
void VirtualPc::addSoundObserver(SoundObserver* observer) { machine_->addSoundObserver(observer); }
void VirtualPc::finish() { machine_->finish(); }
int64_t VirtualPc::nowNs() const { return machine_->nowNs(); }
void VirtualPc::pressKey() { machine_->pressKey(); }
void VirtualPc::requestBreak() { machine_->requestBreak(); }
std::array<uint8_t, 768> VirtualPc::dac() const { return machine_->dac(); }
bool VirtualPc::graphics() const { return machine_->graphics(); }
size_t VirtualPc::blocksInUse() const { return machine_->blocksInUse(); }
