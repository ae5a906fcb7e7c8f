// The web backend of the virtual PC: the show's main runs on the page's thread, on a machine in
// real time with Web Audio, or in virtual time when the page asks for it (?clock=virtual sets
// MORVANE_CLOCK; ?flashing=reduced or the page's checkbox sets MORVANE_FLASHING). The page sets
// the environment, puts the data files in the program's file system and takes the console
// (standard output) as it is written. Keys and the page's lifecycle come in through the
// exported functions below.
#include <emscripten.h>

#include <cstdio>
#include <memory>

#include "platform/machine_core.h"
#include "platform/regular_file.h"
#include "outputs/run_outputs.h"
#include "platform/show_main.h"
#include "hosts/web/web_screen.h"
#include "hosts/web/web_sound.h"
#include "hosts/web/web_time.h"

extern "C" {
void morvane_page_ended(int status);
int morvane_page_file_pending(const char* path);
}

namespace {
Machine* running = nullptr;
double lateFramesAtEnd = 0;  // what the last show counted, for a look after it ended
double heldBackAtEnd = 0;
const FlashLimiter* activeLimiter = nullptr;
}  // namespace

namespace {
// The page downloads a file needed later in the show (the main song) while the show plays; the
// show waits for it where it opens it, the page meanwhile saying what it waits for.
void waitForPageFile(const char* path) {
  while (morvane_page_file_pending(path)) webRest(50);
}

int runOnPage(int argc, char** argv, int (*showMain)(int, char**)) {
  MachineOptions options;
  std::string error;
  if (!machineOptionsFromEnvironment(options, error)) {
    std::fprintf(stderr, "morvane: %s\n", error.c_str());
    return 1;
  }
  std::unique_ptr<TimeBase> time;
  if (options.virtualTime) {
    time = std::make_unique<WebVirtualTime>();
  } else {
    time = std::make_unique<WebRealTime>(serviceWebSound);
  }
  // A run that starts later in the show gets there in virtual time that still lets the page
  // paint and take keys now and then.
  Machine machine(options, std::move(time), openWebSound, std::make_unique<WebVirtualTime>());
  setDataFileWait(waitForPageFile);
  running = &machine;
  std::unique_ptr<FlashLimiter> limiter;
  if (options.flashing == Flashing::Reduced) limiter = std::make_unique<FlashLimiter>();
  WebScreen screen(limiter.get());
  activeLimiter = limiter.get();
  heldBackAtEnd = 0;
  machine.addObserver(&screen);
  FrameSums sums(options.shotTimesMs);
  if (!options.shotTimesMs.empty()) machine.addObserver(&sums);
  const int status = morvane_run_show_main(argc, argv, showMain);
  lateFramesAtEnd = double(machine.soundLateFrames());
  heldBackAtEnd = limiter ? double(limiter->heldBack()) : 0.0;
  activeLimiter = nullptr;
  machine.finish();
  running = nullptr;
  return status;
}
}  // namespace

int runVirtualPc(int argc, char** argv, int (*showMain)(int, char**)) {
  int status = runOnPage(argc, argv, showMain);
  // The trace and the other side outputs are put in place now; one that failed makes it 1.
  completeRunOutputs();
  if (anyOutputFailed()) status = 1;
  std::fflush(stdout);
  std::fflush(stderr);
  morvane_page_ended(status);
  return status;
}

extern "C" {
// A key the show counts (the page leaves out modifiers and its own keys).
EMSCRIPTEN_KEEPALIVE void morvane_press_key() {
  if (running) running->pressKey();
}
// The page is going away: the show ends the orderly way, as on a closed window.
EMSCRIPTEN_KEEPALIVE void morvane_request_break() {
  if (running) running->requestBreak();
}
// The browser is about to paint: the refresh due by now is scanned out first (real time only).
EMSCRIPTEN_KEEPALIVE void morvane_scan_out_due() {
  if (running) running->scanOutDue();
}
EMSCRIPTEN_KEEPALIVE double morvane_frames_heard() { return webSoundFramesHeard(); }
// Frames of silence played so far because the song was mixed or rendered too late (after the
// show: what it counted): for the benchmark.
EMSCRIPTEN_KEEPALIVE double morvane_late_frames() {
  return running ? double(running->soundLateFrames()) : lateFramesAtEnd;
}
// Refreshes whose picture reduced flashing held back so far (after the show: how many it held back).
EMSCRIPTEN_KEEPALIVE double morvane_flash_held_back() {
  return activeLimiter ? double(activeLimiter->heldBack()) : heldBackAtEnd;
}
// The machine clock in milliseconds (-1 when no show runs): for the tests and the benchmark.
EMSCRIPTEN_KEEPALIVE double morvane_clock_ms() { return running ? double(running->nowNs()) / 1e6 : -1.0; }
}
