// The virtual PC's event loop and devices. Every contact of the show with the machine runs
// advance(), which brings the machine up to the clock: refreshes (each one scans display memory
// out through the DAC), timer interrupts, scheduled key presses, the sound that a clock-driven
// output has played, and a pending break. Waits move the clock from one such event to the next.
#include "platform/machine_core.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/quoted_value.h"
#include "platform/std_descriptors.h"
#include "platform/vga_default_palette.h"
#include "outputs/run_outputs.h"
#include "outputs/wav_writer.h"

namespace {
Machine* currentMachine = nullptr;
constexpr int64_t never = std::numeric_limits<int64_t>::max();
constexpr int64_t clockSoundAheadNs = 40'000'000;
// Polls in a row without any other contact for longer than this are a wait on something that
// changes by itself (the song, the retrace): the machine then rests until it can change.
constexpr int64_t spinNs = 1'000'000;
constexpr int64_t shortRestNs = 500'000;
// Readings in a row from which the show counts as spinning. A frame may read the song position
// a few times in one go (the torus tests two lines of two orders each); a wait loop gets here
// within microseconds.
constexpr int spinPolls = 16;
// Polls further apart than this have work between them (a frame drawn between two readings of
// the song position): they are not a spin, and the show is not made to rest.
constexpr int64_t workBetweenPollsNs = 200'000;
// A wait that begins within this of where the last one was due to end is reckoned from there, so
// the time it took to wake and the work between waits do not add up over a run of waits.
constexpr int64_t catchUpNs = 14'000'000;
// Two expectations of the song's next change closer than this are the same change.
constexpr int64_t sameChangeNs = 1'000'000;
}  // namespace

Machine::Machine(const MachineOptions& options, std::unique_ptr<TimeBase> time, HostSoundFactory sound,
                 std::unique_ptr<TimeBase> prelude)
    : options_(options), time_(std::move(time)), hostSoundFactory_(std::move(sound)) {
  std::sort(options_.keyTimesMs.begin(), options_.keyTimesMs.end());
  if (options_.startNs > 0) {
    auto starting = std::make_unique<StartingTime>(prelude ? std::move(prelude) : std::make_unique<VirtualTime>(),
                                                   std::move(time_));
    startingTime_ = starting.get();
    time_ = std::move(starting);
    live_ = false;
  }
  previous_ = currentMachine;
  currentMachine = this;
}

Machine::~Machine() {
  finish();
  hostSound_.reset();
  currentMachine = previous_;
}

Machine* Machine::current() {
  if (!currentMachine) {
    std::fputs("morvane: the virtual PC is not running\n", stderr);
    std::abort();
  }
  return currentMachine;
}

int64_t Machine::refreshTime(uint64_t refresh) const {
  return int64_t(refresh * 1'000'000'000ull / refreshRate);
}

int64_t Machine::tickTime(uint64_t tick) const {
  const __int128 span = __int128(tick) * pitReload_ * 1'000'000'000;
  return pitOrigin_ + int64_t(span / pitClockHz);
}

int64_t Machine::nextEventTime() const {
  int64_t t = refreshTime(nextRefresh_);
  if (timerHandler_) t = std::min(t, tickTime(nextTick_));
  if (nextKey_ < options_.keyTimesMs.size()) t = std::min(t, int64_t(options_.keyTimesMs[nextKey_]) * 1'000'000);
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
  return pictureWatched_ && pictureChanged() ? refreshTime(nextRefresh_) : never;
}

void Machine::scanOutDue() {
  // A requested break is delivered by the show's own next contact, where it can end the show.
  if (time_->isVirtual() || inAdvance_ || breakRequested_.load()) return;
  advance();
}

bool Machine::pictureChanged() const {
  if (graphics_ != scanout_.graphics) return true;
  return graphics_ && (display_ != scanout_.pixels || dac_ != scanout_.palette);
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
    const uint64_t due = uint64_t(__int128(now) * refreshRate / 1'000'000'000);
    if (due > nextRefresh_ + 4) nextRefresh_ = due;
    if (timerHandler_ && tickTime(nextTick_ + 64) <= now) {
      while (tickTime(nextTick_ + 1) <= now) ++nextTick_;
    }
  }
  for (;;) {
    const int64_t refreshAt = refreshTime(nextRefresh_);
    const int64_t tickAt = timerHandler_ ? tickTime(nextTick_) : never;
    const int64_t keyAt =
        nextKey_ < options_.keyTimesMs.size() ? int64_t(options_.keyTimesMs[nextKey_]) * 1'000'000 : never;
    const int64_t startAt = live_ ? never : options_.startNs;
    const int64_t at = std::min({refreshAt, tickAt, keyAt, startAt});
    if (at > now) break;
    if (at == startAt) {
      // Before the refresh of the same moment: that refresh is the first picture shown.
      goLive();
    } else if (at == keyAt) {
      keyLatched_ = true;
      ++nextKey_;
    } else if (at == tickAt) {
      ++nextTick_;
      timerHandler_();
    } else {
      scanOut(nextRefresh_++, refreshAt);
    }
  }
  if (device_ && deviceAttached_ && now - lastAliveCheckNs_ >= aliveCheckNs) {
    // A device that went away is noticed at the show's next contact, not only when it next
    // reads the song position, so that the song's time runs on from where it was heard.
    lastAliveCheckNs_ = now;
    if (!device_->alive()) playOnWithoutDevice();
  }
  if (!timerHandler_) {
    // Ticks without a handler are lost, as on the real timer; keep the count in step with time.
    while (tickTime(nextTick_) <= now) ++nextTick_;
  }
  pumpClockSound(now);
  inAdvance_ = false;
  // The show's text can no longer be delivered (its reader, "| head -1" say, has gone): that is
  // a failed output, and the show ends the orderly way as on a break, so that the files it writes
  // are completed. A failed write leaves the error flag of stdout set; only then is the pipe asked.
  if (!stdoutGone_ && std::ferror(stdout) && standardOutputReaderGone()) {
    stdoutGone_ = true;
    reportOutputFailure("cannot write the standard output: the program reading it has ended");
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
  const int64_t at = time_->now();
  pumpClockSound(at);
  startingTime_->handOver();
  live_ = true;
  pictureWatched_ = false;
  for (ScanoutObserver* o : observers_) {
    pictureWatched_ = pictureWatched_ || o->watchesPicture();
    if (o->viewer()) o->onVideoMode(graphics_);
  }
  if (clockSound_ && !time_->isVirtual() && soundRequest_.device != SoundDevice::None) {
    clockSound_ = false;
    SoundRequest request = soundRequest_;
    request.deviceName = soundRequestName_.c_str();
    openDeviceSound(request, soundPull_, soundContext_, soundPulled_);
  }
}

void Machine::scanOut(uint64_t refresh, int64_t at) {
  scanout_.graphics = graphics_;
  // In real time with nobody looking at the picture, only the pacing of whole-picture writes
  // needs the refresh: the copy is left out; so too on the way to a later start, when only
  // viewers would look.
  if (pictureWatched_ || (time_->isVirtual() && live_)) {
    if (graphics_) {
      scanout_.pixels = display_;
      scanout_.palette = dac_;
    } else {
      scanout_.pixels.fill(0);
      scanout_.palette.fill(0);
    }
  }
  scanout_.refresh = refresh;
  scanout_.timeNs = at;
  wholeWritePending_ = false;
  for (ScanoutObserver* o : observers_) {
    if (tells(o)) o->onScanout(scanout_);
  }
}

void Machine::pumpClockSound(int64_t now) {
  if (!clockSound_) return;
  // In real time the song is mixed a little ahead, so that the kit knows when its next row
  // starts; in virtual time exactly up to the clock, for the observers and the WAV file.
  const int64_t until = time_->isVirtual() ? now : now + clockSoundAheadNs;
  const uint64_t due = uint64_t(__int128(until - soundOpenedAt_) * soundRate_ / 1'000'000'000);
  while (soundPulled_ < due) {
    const int frames = int(std::min<uint64_t>(due - soundPulled_, 4096));
    soundBuffer_.resize(size_t(frames) * soundChannels_);
    soundPull_(soundContext_, soundBuffer_.data(), frames);
    const uint64_t startFrame = uint64_t(__int128(soundOpenedAt_) * soundRate_ / 1'000'000'000) + soundPulled_;
    if (wav_) wav_->write(startFrame, soundBuffer_.data(), frames);
    for (SoundObserver* o : soundObservers_) o->onSound(startFrame, soundBuffer_.data(), frames, soundRate_, soundChannels_);
    soundPulled_ += uint64_t(frames);
  }
}

// ---- ports ---------------------------------------------------------------------------------

void Machine::outPort(uint16_t port, uint8_t value) {
  touch();
  advance();
  switch (port) {
    case 0x3C7:
      dacReadIndex_ = value;
      dacReadComponent_ = 0;
      break;
    case 0x3C8:
      dacWriteIndex_ = value;
      dacWriteComponent_ = 0;
      break;
    case 0x3C9:
      // The DAC keeps the low 6 bits of a component.
      dac_[dacWriteIndex_ * 3 + dacWriteComponent_] = value & 63;
      if (++dacWriteComponent_ == 3) {
        dacWriteComponent_ = 0;
        ++dacWriteIndex_;
      }
      break;
    case 0x43:
      // Only channel 0 is modelled; the access field says which reload bytes follow.
      if ((value >> 6) == 0 && ((value >> 4) & 3) != 0) {
        pitAccess_ = (value >> 4) & 3;
        pitHighNext_ = pitAccess_ == 2;
      }
      break;
    case 0x40: {
      uint32_t reload = 0;
      if (pitAccess_ == 3 && !pitHighNext_) {
        pitLow_ = value;
        pitHighNext_ = true;
        break;
      }
      if (pitAccess_ == 3) {
        reload = pitLow_ | uint32_t(value) << 8;
        pitHighNext_ = false;
      } else if (pitAccess_ == 1) {
        reload = value;
      } else {
        reload = uint32_t(value) << 8;
      }
      // A new count takes effect from now; a count of 0 means 65536.
      pitReload_ = reload == 0 ? 65536 : reload;
      pitOrigin_ = time_->now();
      nextTick_ = 1;
      break;
    }
    default:
      break;
  }
}

uint8_t Machine::inPort(uint16_t port) {
  if (port == 0x3DA) {
    if (!time_->isVirtual()) {
      // The bit changes next at the end of this retrace or the start of the next one.
      const int64_t t = time_->now();
      const uint64_t n = uint64_t(__int128(t) * refreshRate / 1'000'000'000);
      quietUntil_ = t - refreshTime(n) < retraceNs ? refreshTime(n) + retraceNs : refreshTime(n + 1);
      quietIsExact_ = true;
    }
    poll();
    const int64_t now = time_->now();
    const uint64_t refresh = uint64_t(__int128(now) * refreshRate / 1'000'000'000);
    const int64_t lastRefresh = refreshTime(refresh);
    bool retrace = now - lastRefresh < retraceNs;
    // A poller on a busy host can sleep through a whole retrace of 1.4 ms and then wait for the
    // next one, again and again. In real time a retrace that began since the previous read is
    // still reported once, so no retrace is missed.
    if (!time_->isVirtual() && !retrace && lastRefresh > lastStatusReadNs_ && lastStatusReadNs_ > 0) retrace = true;
    lastStatusReadNs_ = now;
    return retrace ? 0x08 : 0x00;
  }
  touch();
  advance();
  if (port == 0x3C9) {
    const uint8_t v = dac_[dacReadIndex_ * 3 + dacReadComponent_];
    if (++dacReadComponent_ == 3) {
      dacReadComponent_ = 0;
      ++dacReadIndex_;
    }
    return v;
  }
  return 0xFF;
}

void Machine::setVideoMode(uint8_t mode) {
  touch();
  advance();
  if (mode == 0x13) {
    display_.fill(0);
    dac_ = vgaDefaultPalette();
    graphics_ = true;
  } else {
    graphics_ = false;
  }
  dacWriteIndex_ = dacReadIndex_ = 0;
  dacWriteComponent_ = dacReadComponent_ = 0;
  for (ScanoutObserver* o : observers_) {
    if (tells(o)) o->onVideoMode(graphics_);
  }
}

void Machine::beforeWholeScreenWrite() {
  touch();
  advance();
  while (wholeWritePending_) {
    time_->waitUntil(refreshTime(nextRefresh_));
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
  int64_t from = now;
  if (!time_->isVirtual() && idleDueNs_ > 0 && now >= idleDueNs_ && now - idleDueNs_ < catchUpNs) from = idleDueNs_;
  const int64_t until = from + ns;
  while (time_->now() < until) {
    time_->waitUntil(std::min(until, nextWakeTime()));
    advance();
  }
  idleDueNs_ = until;
}

void Machine::poll() {
  if (time_->isVirtual()) {
    time_->waitUntil(time_->now() + pollCostNs);
  } else {
    int64_t now = time_->now();
    // A poll soon after the last one continues a spin; one after a stretch of work (a frame
    // drawn between two readings of the song position) starts the count again.
    if (now - lastPollNs_ > workBetweenPollsNs) {
      consecutivePolls_ = 0;
      hintReadings_ = 0;
      lastQuietHintNs_ = -1;
      wokeFromQuiet_ = false;
    }
    ++consecutivePolls_;
    // A loop that was woken by the change it waited for goes back to rest as soon as it reads
    // the new state a third time: it is still waiting. Until then it runs without rests, so the
    // change reaches it at once.
    const bool resumeRest = wokeFromQuiet_ && quietUntil_ > now;
    if (resumeRest || consecutivePolls_ >= spinPolls) {
      // The show is spinning on something that changes by itself: rest until the next event of
      // the machine, and once the spin has lasted, until what is polled can change, when that is
      // known; else wake often enough to see it move.
      if (consecutivePolls_ == spinPolls) spinSinceNs_ = now;
      int64_t wake = now + shortRestNs;
      // The retrace bit flips when the machine says; the song's next change is an expectation
      // that a frame reading the song several times in one go must not be made to wait for.
      const bool quiet = quietUntil_ > now && (resumeRest || quietIsExact_ || now - spinSinceNs_ >= spinNs);
      if (quiet) wake = quietUntil_;
      time_->waitUntil(std::min(wake, nextWakeTime()));
      now = time_->now();
      if (quiet) {
        wokeFromQuiet_ = true;
        consecutivePolls_ = 0;
      }
    }
    lastPollNs_ = now;
    // What pollUntil knew holds for its own reading only: a reading of the clock or the keyboard
    // that follows a wait on the song must not sleep until the song's next row.
    quietUntil_ = 0;
    quietIsExact_ = false;
  }
  advance();
}

void Machine::pollUntil(int64_t quietUntilNs) {
  if (!time_->isVirtual()) {
    // A rest until the song's next change is for a show that reads the song again and again
    // (a wait loop). The first two readings of a new row are answered at once: the loop that
    // saw the change may end on it, and the next loop may end on its first reading (the end of
    // a part, then the wait for the next one). The device's latency is re-estimated as the
    // server reports it, so the same change may be expected a few microseconds apart.
    const bool sameChange = lastQuietHintNs_ >= 0 && std::llabs(quietUntilNs - lastQuietHintNs_) < sameChangeNs;
    hintReadings_ = sameChange ? hintReadings_ + 1 : 1;
    lastQuietHintNs_ = quietUntilNs;
    quietUntil_ = hintReadings_ >= 3 ? quietUntilNs : 0;
    poll();
  } else {
    poll();
  }
}

bool Machine::keyWaiting() {
  poll();
  if (!hostKey_.load() && keySource_ && keySource_()) hostKey_.store(true);
  return keyLatched_ || hostKey_.load();
}

// ---- memory --------------------------------------------------------------------------------

void* Machine::allocate(size_t bytes) {
  ++allocationRequests_;
  if (options_.failAllocation != 0 && allocationRequests_ == options_.failAllocation) return nullptr;
  void* block = std::malloc(bytes == 0 ? 1 : bytes);
  if (block) blocks_.insert(block);
  return block;
}

void Machine::release(void* block) {
  // Only blocks of this machine: after the end of a run its blocks are gone already.
  if (!block || blocks_.erase(block) == 0) return;
  std::free(block);
}

// ---- sound ---------------------------------------------------------------------------------

HostSound* Machine::hostSound() {
  // On the way to a later start in real time the host's devices can be listed (the sound setup
  // offers them), though none is opened before the start.
  const bool virtualRun = startingTime_ ? startingTime_->liveIsVirtual() : time_->isVirtual();
  if (!hostSoundTried_ && hostSoundFactory_ && !virtualRun) {
    hostSoundTried_ = true;
    hostSound_ = hostSoundFactory_();
  }
  return hostSound_.get();
}

void Machine::say(const char* line) {
  std::fflush(stdout);
  std::fprintf(stderr, "morvane: %s\n", line);
}

// The device named in the sound settings could not be opened: which devices there are, when the
// name is none of them.
void Machine::sayNoNamedDevice(const std::string& name) {
  HostSound* host = hostSound();
  const int count = host ? host->deviceCount() : 0;
  std::string devices;
  bool known = false;
  for (int i = 0; i < count; ++i) {
    const std::string device = host->deviceName(i);
    known = known || device == name;
    devices += (i ? ", " : "") + quotedValue(device);
  }
  std::string line = "MORVANE_SOUND: ";
  if (known) {
    line += "the sound device " + quotedValue(name) + " could not be opened";
  } else {
    line += "there is no sound device " + quotedValue(name) + " (" +
            (count ? "the devices are " + devices : std::string("no sound device was found")) + ")";
  }
  say(line.c_str());
}

int Machine::soundDeviceCount() {
  HostSound* host = hostSound();
  return host ? host->deviceCount() : 0;
}

const char* Machine::soundDeviceName(int index) {
  HostSound* host = hostSound();
  return host && index >= 0 && index < host->deviceCount() ? host->deviceName(index) : "";
}

bool Machine::openSound(const SoundRequest& request, SoundPull pull, void* context) {
  touch();
  advance();
  closeSound();
  soundRequest_ = request;
  soundRequestName_ = request.deviceName ? request.deviceName : "";
  if (time_->isVirtual() || request.device == SoundDevice::None) {
    if (!time_->isVirtual() && device_) device_.reset();
    openClockSound(request, pull, context);
    return true;
  }
  return openDeviceSound(request, pull, context, 0);
}

// The song's stream from frame `fromFrame` on a device (the frames before it were mixed already),
// or, without one, played on silently in time.
bool Machine::openDeviceSound(const SoundRequest& request, SoundPull pull, void* context, uint64_t fromFrame) {
  const std::string name = request.device == SoundDevice::Named && request.deviceName ? request.deviceName : "";
  // The device of the last song plays on between songs; it is opened again only when it is gone
  // or something else is asked for.
  bool lost = false;
  if (device_ && (!device_->alive() || device_->rate() != request.rate || device_->channels() != request.channels ||
                  deviceName_ != name)) {
    lost = !device_->alive();
    device_.reset();
  }
  if (!device_) {
    if (HostSound* host = hostSound()) {
      device_ = host->open(name.empty() ? nullptr : name.c_str(), request.rate, request.channels, *time_);
    }
    deviceName_ = name;
  }
  if (device_) {
    device_->attach(pull, context);
    deviceAttached_ = true;
    deviceFromFrame_ = fromFrame;
    soundRate_ = request.rate;
    soundChannels_ = request.channels;
    soundPull_ = pull;
    soundContext_ = context;
    return true;
  }
  if (breakRequested_.load()) {
    // The device was given up for a break that came while it opened: the show ends now.
  } else if (lost) {
    say("the sound device is gone and cannot be opened again; playing on without sound");
  } else if (request.device == SoundDevice::Named && fromFrame == 0) {
    sayNoNamedDevice(name);
    return false;
  } else if (!noDeviceSaid_) {
    say("no sound device; playing without sound");
  }
  noDeviceSaid_ = true;
  if (fromFrame == 0) {
    openClockSound(request, pull, context);
  } else {
    clockSound_ = true;  // the clock output goes on from where it is
  }
  return true;
}

// No device: a clock-driven output plays the song silently in time (or into the WAV file).
void Machine::openClockSound(const SoundRequest& request, SoundPull pull, void* context) {
  clockSound_ = true;
  soundOpenedAt_ = time_->now();
  soundPulled_ = 0;
  soundRate_ = request.rate;
  soundChannels_ = request.channels;
  soundPull_ = pull;
  soundContext_ = context;
  if (time_->isVirtual() && !options_.wavPath.empty() && !wav_) {
    wav_ = std::make_unique<WavWriter>(options_.wavPath, soundRate_, soundChannels_);
  }
}

void Machine::closeSound() {
  if (clockSound_) pumpClockSound(time_->now());
  clockSound_ = false;
  if (device_ && deviceAttached_) device_->detach();
  deviceAttached_ = false;
}

// The device went away in the middle of a song (its sound server ended): the song plays on
// silently in time from what was heard, as without a device. What was mixed ahead and never heard
// is skipped, so the song goes on where it was mixed up to once the clock gets there.
void Machine::playOnWithoutDevice() {
  const int64_t now = time_->now();
  const uint64_t heard = deviceFromFrame_ + device_->framesHeard();
  const uint64_t mixed = std::max(deviceFromFrame_ + device_->framesMixed(), heard);
  device_->detach();
  deviceAttached_ = false;
  clockSound_ = true;
  soundOpenedAt_ = now - int64_t(__int128(heard) * 1'000'000'000 / soundRate_);
  soundPulled_ = mixed;
}

uint64_t Machine::soundFramesHeard() {
  if (device_ && deviceAttached_ && !device_->alive()) playOnWithoutDevice();
  if (device_ && deviceAttached_) return deviceFromFrame_ + device_->framesHeard();
  if (clockSound_) return uint64_t(__int128(time_->now() - soundOpenedAt_) * soundRate_ / 1'000'000'000);
  return 0;
}

uint64_t Machine::soundLateFrames() { return device_ ? device_->lateFrames() : 0; }

int64_t Machine::soundFrameDueNs(uint64_t frames) {
  if (device_ && deviceAttached_ && !device_->alive()) playOnWithoutDevice();
  if (device_ && deviceAttached_) {
    // Frames mixed before the device took over were never played: they count as heard.
    return frames >= deviceFromFrame_ ? device_->frameDueNs(frames - deviceFromFrame_) : time_->now();
  }
  if (clockSound_) return soundOpenedAt_ + int64_t((__int128(frames) * 1'000'000'000 + soundRate_ - 1) / soundRate_);
  return -1;
}

void Machine::finish() {
  closeSound();
  device_.reset();
  if (wav_) {
    wav_->finish(uint64_t(__int128(time_->now()) * wav_->rate() / 1'000'000'000));
    wav_.reset();
  }
  for (void* block : blocks_) std::free(block);
  blocks_.clear();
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
int64_t soundFrameDueNs(uint64_t frames) { return Machine::current()->soundFrameDueNs(frames); }
uint64_t soundLateFrames() { return Machine::current()->soundLateFrames(); }

void endProcess(int status) {
  std::fflush(stdout);
  throw ProcessEnd{status};
}
