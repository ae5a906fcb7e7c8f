// The web backend of the virtual PC: the show's main runs on the page's thread, on a machine in
// real time with Web Audio, or in virtual time when the page asks for it (?clock=virtual sets
// MORVANE_CLOCK; ?flashing=reduced or the page's checkbox sets MORVANE_FLASHING). The page sets
// the environment, puts the data files in the program's file system and takes the console
// (standard output) as it is written. Keys and the page's lifecycle come in through the
// exported functions below.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "hosts/web/web_screen.h"
#include "hosts/web/web_sound.h"
#include "hosts/web/web_time.h"
#include "platform/machine.h"
#include "platform/regular_file.h"
#include "platform/show_moment.h"
#include "run/show_run.h"

extern "C" {
void morvane_page_ended(int status);
int morvane_page_file_pending(const char* path);
void morvane_page_start_refused(const char* text);
}

namespace {
VirtualPc* running = nullptr;
int64_t runningStartNs = 0;  // where the running show starts (MORVANE_START), 0 at the beginning
double lateFramesAtEnd = 0;  // what the last show counted, for a look after it ended
double heldBackAtEnd = 0;
const FlashLimiter* activeLimiter = nullptr;
}  // namespace

namespace {
// The page downloads a file needed later in the show (the main song) while the show plays; the
// show waits for it where it opens it, the page meanwhile saying what it waits for. The wait is
// no contact with the machine, so a break asked for meanwhile (End, a key, the page closing) is
// handed to the show here: it ends at once, whether the file ever comes or not.
void waitForPageFile(const char* path) {
  while (morvane_page_file_pending(path)) {
    deliverPendingBreak();
    webRest(50);
  }
}

// The page passes its address's t= on as MORVANE_START. One that is no moment of the show is the
// page's to say, in its own words; the show then plays from its start.
void takeStartFromPage() {
  const char* start = std::getenv("MORVANE_START");
  int64_t ns = 0;
  if (!start || !*start || parseShowMoment(start, ns)) return;
  morvane_page_start_refused(start);
  unsetenv("MORVANE_START");
}

int runOnPage(int argc, char** argv, int (*showMain)(int, char**)) {
  webSetPaused(false);  // every show starts playing
  takeStartFromPage();
  RunSettings settings;
  std::string error;
  if (!runSettingsFromEnvironment(settings, error)) {
    std::fprintf(stderr, "morvane: %s\n", error.c_str());
    return 1;
  }
  Frontend frontend;
  if (settings.machine.virtualTime) {
    frontend.time = std::make_unique<WebVirtualTime>();
  } else {
    frontend.time = std::make_unique<WebRealTime>(serviceWebSound);
  }
  frontend.sound = [](const std::function<bool()>&) { return openWebSound(); };
  // A run that starts later in the show gets there in virtual time that still lets the page
  // paint and take keys now and then.
  frontend.prelude = std::make_unique<WebVirtualTime>();
  // The page cannot write picture files: it gives checksums of the pictures instead.
  frontend.shots = [](const std::string&, const std::vector<uint32_t>& timesMs) {
    return std::make_unique<FrameSums>(timesMs);
  };
  ShowRun run(settings, std::move(frontend));
  setBeforeDataFileOpen(waitForPageFile);
  running = &run.machine();
  runningStartNs = settings.machine.startNs;
  WebScreen screen(run.limiter());
  activeLimiter = run.limiter();
  heldBackAtEnd = 0;
  running->addObserver(&screen);
  const int status = run.play(argc, argv, showMain);
  lateFramesAtEnd = double(running->soundLateFrames());
  heldBackAtEnd = activeLimiter ? double(activeLimiter->heldBack()) : 0.0;
  activeLimiter = nullptr;
  running = nullptr;
  // The trace and the other files the run writes are put in place now; one that failed makes it 1.
  return run.finish(status);
}
}  // namespace

int runVirtualPc(int argc, char** argv, int (*showMain)(int, char**)) {
  const int status = runOnPage(argc, argv, showMain);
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
// The page's Pause and Play: the show, its clock and its sound stand still, then go on from the
// same refresh and the same frame of the song.
EMSCRIPTEN_KEEPALIVE void morvane_set_paused(int on) {
  if (on) {
    webSetPaused(true);
    holdWebSound();
  } else {
    goOnWebSound();
    webSetPaused(false);
  }
}
// The machine clock in milliseconds (-1 when no show runs): for the tests and the benchmark.
EMSCRIPTEN_KEEPALIVE double morvane_clock_ms() { return running ? double(running->nowNs()) / 1e6 : -1.0; }
// Whether the show is still on its way to a later start, unseen: the machine clock is short of
// the moment the viewer asked for, which is then the moment on screen.
EMSCRIPTEN_KEEPALIVE int morvane_running_up() { return running && running->nowNs() < runningStartNs ? 1 : 0; }
}
