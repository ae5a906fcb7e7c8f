// The virtual PC's event loop. Every contact of the show with the machine runs advance(), which
// brings the machine up to the clock: refreshes (each one scans display memory out through the
// DAC), timer interrupts, scheduled key presses, the sound that a clock-driven output has played,
// and a pending break. Waits move the clock from one such event to the next.
#include "platform/machine_core.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/std_descriptors.h"

namespace {
Machine* currentMachine = nullptr;
constexpr int64_t never = std::numeric_limits<int64_t>::max();

// A run that starts later in the show runs on virtual time up to that moment, then hands over.
std::unique_ptr<TimeBase> machineClock(const MachineOptions& options, std::unique_ptr<TimeBase> time,
                                       std::unique_ptr<TimeBase> prelude) {
  if (options.startNs <= 0) return time;
  return std::make_unique<StartingTime>(prelude ? std::move(prelude) : std::make_unique<VirtualTime>(),
                                        std::move(time));
}
}  // namespace

Machine::Machine(const MachineOptions& options, std::unique_ptr<TimeBase> time, HostSoundFactory sound,
                 std::unique_ptr<TimeBase> prelude)
    : options_(options),
      time_(machineClock(options, std::move(time), std::move(prelude))),
      startingTime_(options.startNs > 0 ? static_cast<StartingTime*>(time_.get()) : nullptr),
      live_(options.startNs <= 0),
      keyboard_(options.keyTimesMs),
      memory_(options.failAllocation),
      sound_(*time_, startingTime_, std::move(sound), breakRequested_) {
  previous_ = currentMachine;
  currentMachine = this;
}

Machine::~Machine() {
  finish();
  currentMachine = previous_;
}

Machine* Machine::current() {
  if (!currentMachine) {
    std::fputs("morvane: the virtual PC is not running\n", stderr);
    std::abort();
  }
  return currentMachine;
}

int64_t Machine::nextEventTime() const {
  int64_t t = Vga::refreshTime(nextRefresh_);
  if (timer_.hasHandler()) t = std::min(t, timer_.nextTickTime());
  t = std::min(t, keyboard_.nextScheduledNs());
  if (!live_) t = std::min(t, options_.startNs);
  return t;
}

// In virtual time the clock stops at every event. In real time a resting show is woken only by
// what needs its thread: the first refresh that has something new to scan out (later refreshes
// would scan out the same picture) and the end of its own wait. Timer interrupts and skipped
// refreshes are delivered at its next contact, as the machine promises. Without a window, a
// refresh has nobody to show its picture to, and waking for it costs a context switch.
int64_t Machine::nextWakeTime() const {
  if (time_->isVirtual()) return nextEventTime();
  return pictureWatched_ && vga_.differsFrom(scanout_) ? Vga::refreshTime(nextRefresh_) : never;
}

void Machine::scanOutDue() {
  // A requested break is delivered by the show's own next contact, where it can end the show.
  if (time_->isVirtual() || inAdvance_ || breakRequested_.load()) return;
  advance();
}

void Machine::advance() {
  if (inAdvance_) return;
  struct Guard {
    bool& flag;
    ~Guard() { flag = false; }
  } guard{inAdvance_};
  inAdvance_ = true;
  const int64_t now = time_->now();
  if (!time_->isVirtual()) {
    // After a long stretch without contact (a dialogue on the terminal, a stopped process) the
    // missed refreshes and ticks would all be played at once; only the last refresh matters.
    const uint64_t due = Vga::refreshAt(now);
    if (due > nextRefresh_ + 4) nextRefresh_ = due;
    timer_.skipMissed(now);
  }
  for (;;) {
    const int64_t refreshAt = Vga::refreshTime(nextRefresh_);
    const int64_t tickAt = timer_.hasHandler() ? timer_.nextTickTime() : never;
    const int64_t keyAt = keyboard_.nextScheduledNs();
    const int64_t startAt = live_ ? never : options_.startNs;
    const int64_t at = std::min({refreshAt, tickAt, keyAt, startAt});
    if (at > now) break;
    if (at == startAt) {
      // Before the refresh of the same moment: that refresh is the first picture shown.
      goLive();
    } else if (at == keyAt) {
      keyboard_.pressScheduled();
    } else if (at == tickAt) {
      timer_.tick();
    } else {
      scanOut(nextRefresh_++, refreshAt);
    }
  }
  sound_.checkDevice(now);
  timer_.dropDue(now);
  sound_.pump(now);
  inAdvance_ = false;
  // The show's text can no longer be delivered (its reader, "| head -1" say, has gone): that is
  // a failed output, and the show ends the orderly way as on a break, so that the files it writes
  // are completed. A failed write leaves the error flag of stdout set; only then is the pipe asked.
  if (!stdoutGone_ && std::ferror(stdout) && standardOutputReaderGone()) {
    stdoutGone_ = true;
    sayMachineLine("cannot write the standard output: the program reading it has ended");
    breakRequested_.store(true);
  }
  if (breakRequested_.load() && !breakDelivered_) {
    breakDelivered_ = true;
    // The handler ends the show; one that returns has declined (the show is ending already).
    if (!breakHandler_) endProcess(1);
    breakHandler_();
  }
}

// The moment a run that starts later in the show begins for its viewer. The machine stands at
// that moment of virtual time, exactly where a full run would be; from here its own clock goes
// on (real time continues from this machine time), the viewers are told the video mode and get
// every refresh from now on, and the song that plays goes on on a sound device from the first
// frame not yet mixed.
void Machine::goLive() {
  sound_.pump(time_->now());
  startingTime_->handOver();
  live_ = true;
  pictureWatched_ = false;
  for (ScanoutObserver* o : observers_) {
    pictureWatched_ = pictureWatched_ || o->watchesPicture();
    if (o->viewer()) o->onVideoMode(vga_.graphics());
  }
  sound_.goLive();
}

void Machine::scanOut(uint64_t refresh, int64_t at) {
  scanout_.graphics = vga_.graphics();
  // In real time with nobody looking at the picture, only the pacing of whole-picture writes
  // needs the refresh: the copy is left out; so too on the way to a later start, when only
  // viewers would look.
  if (pictureWatched_ || (time_->isVirtual() && live_)) vga_.scanOutPicture(scanout_);
  scanout_.refresh = refresh;
  scanout_.timeNs = at;
  wholeWritePending_ = false;
  for (ScanoutObserver* o : observers_) {
    if (tells(o)) o->onScanout(scanout_);
  }
}

// ---- ports ---------------------------------------------------------------------------------

void Machine::outPort(uint16_t port, uint8_t value) {
  touch();
  advance();
  if (port == 0x43 || port == 0x40) {
    timer_.writePort(port, value, time_->now());
  } else {
    vga_.writePort(port, value);
  }
}

uint8_t Machine::inPort(uint16_t port) {
  if (port == 0x3DA) {
    if (!time_->isVirtual()) {
      // The bit changes next at the end of this retrace or the start of the next one.
      const int64_t t = time_->now();
      const uint64_t n = Vga::refreshAt(t);
      pacing_.retraceFlipsAt(t - Vga::refreshTime(n) < Vga::retraceNs ? Vga::refreshTime(n) + Vga::retraceNs
                                                                      : Vga::refreshTime(n + 1));
    }
    poll();
    return vga_.inputStatus(time_->now(), !time_->isVirtual());
  }
  touch();
  advance();
  if (port == 0x3C9) return vga_.readDacData();
  return 0xFF;
}

void Machine::setVideoMode(uint8_t mode) {
  touch();
  advance();
  vga_.setMode(mode);
  for (ScanoutObserver* o : observers_) {
    if (tells(o)) o->onVideoMode(vga_.graphics());
  }
}

void Machine::beforeWholeScreenWrite() {
  touch();
  advance();
  while (wholeWritePending_) {
    time_->waitUntil(Vga::refreshTime(nextRefresh_));
    advance();
  }
  wholeWritePending_ = true;
}

// ---- time ----------------------------------------------------------------------------------

uint32_t Machine::clockMilliseconds() {
  poll();
  return uint32_t(time_->now() / 1'000'000);
}

// In virtual time only waits and polls take time, so a run of waits with work between them (a
// scroller drawing a frame, then waiting 20 ms) takes exactly the sum of the waits. In real time
// the work and the wake-ups take time too; a wait that follows closely on the last one ends where
// it would have ended in virtual time, as long as that has not passed.
void Machine::idle(int64_t ns) {
  touch();
  advance();
  const int64_t now = time_->now();
  const int64_t until = (time_->isVirtual() ? now : pacing_.waitStart(now)) + ns;
  while (time_->now() < until) {
    time_->waitUntil(std::min(until, nextWakeTime()));
    advance();
  }
  pacing_.waitDue(until);
}

void Machine::poll() {
  if (time_->isVirtual()) {
    time_->waitUntil(time_->now() + pollCostNs);
  } else {
    int64_t now = time_->now();
    const RealTimePacing::Rest rest = pacing_.poll(now);
    if (rest.due) {
      time_->waitUntil(std::min(rest.until, nextWakeTime()));
      now = time_->now();
    }
    pacing_.polled(now, rest);
  }
  advance();
}

void Machine::pollUntil(int64_t quietUntilNs) {
  if (!time_->isVirtual()) pacing_.songChangesAt(quietUntilNs);
  poll();
}

bool Machine::skipPollsBefore(int64_t quietUntilNs) {
  if (!time_->isVirtual()) return false;
  // The polls that would end at now + k * pollCostNs (k >= 1) before quietUntilNs. What happens
  // meanwhile (refreshes, ticks, mixing) happens at its own moment either way.
  const int64_t now = time_->now();
  if (quietUntilNs - now <= pollCostNs) return false;
  time_->waitUntil(now + (quietUntilNs - now - 1) / pollCostNs * pollCostNs);
  advance();
  return true;
}

bool Machine::keyWaiting() {
  poll();
  return keyboard_.waiting();
}

// ---- sound ---------------------------------------------------------------------------------

bool Machine::openSound(const SoundRequest& request, SoundPull pull, void* context) {
  touch();
  advance();
  return sound_.open(request, pull, context);
}

void Machine::finish() {
  sound_.finish();
  memory_.releaseAll();
}

// ---- the show-facing functions -------------------------------------------------------------

void outPort(uint16_t port, uint8_t value) { Machine::current()->outPort(port, value); }
uint8_t inPort(uint16_t port) { return Machine::current()->inPort(port); }
void biosSetVideoMode(uint8_t mode) { Machine::current()->setVideoMode(mode); }
uint8_t* displayMemory() { return Machine::current()->displayMemory(); }
void beforeWholeScreenWrite() { Machine::current()->beforeWholeScreenWrite(); }
uint32_t clockMilliseconds() { return Machine::current()->clockMilliseconds(); }
int64_t clockNanoseconds() { return Machine::current()->nowNs(); }
void idleMilliseconds(uint32_t ms) { Machine::current()->idle(int64_t(ms) * 1'000'000); }
void pollMachine() { Machine::current()->poll(); }
void pollMachineUntil(int64_t quietUntilNs) { Machine::current()->pollUntil(quietUntilNs); }
bool skipPollsBefore(int64_t quietUntilNs) { return Machine::current()->skipPollsBefore(quietUntilNs); }
bool keyWaiting() { return Machine::current()->keyWaiting(); }
void* allocateBlock(size_t bytes) { return Machine::current()->allocate(bytes); }
void releaseBlock(void* block) { Machine::current()->release(block); }
void setTimerInterrupt(void (*handler)()) { Machine::current()->setTimerInterrupt(handler); }
void setBreakHandler(void (*handler)()) { Machine::current()->setBreakHandler(handler); }
void deliverPendingBreak() {
  Machine* m = Machine::current();
  if (m->breakRequested()) m->poll();
}
int soundDeviceCount() { return Machine::current()->soundDeviceCount(); }
const char* soundDeviceName(int index) { return Machine::current()->soundDeviceName(index); }
bool openSound(const SoundRequest& request, SoundPull pull, void* context) {
  return Machine::current()->openSound(request, pull, context);
}
void closeSound() { Machine::current()->closeSound(); }
uint64_t soundFramesHeard() { return Machine::current()->soundFramesHeard(); }
bool soundOnDevice() { return Machine::current()->soundOnDevice(); }
int64_t soundFrameDueNs(uint64_t frames) { return Machine::current()->soundFrameDueNs(frames); }
uint64_t soundLateFrames() { return Machine::current()->soundLateFrames(); }

void endProcess(int status) {
  std::fflush(stdout);
  throw ProcessEnd{status};
}
