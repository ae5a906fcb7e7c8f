// The sound output's switching between a device and the clock (see sound_output.h).
#include "platform/sound_output.h"

#include <algorithm>
#include <cstdio>

#include "platform/quoted_value.h"
#include "platform/scaled.h"
#include "platform/starting_time.h"

namespace {
// In real time the song is mixed this far ahead of the clock, so that the kit knows when its
// next row starts.
constexpr int64_t clockSoundAheadNs = 40'000'000;
}  // namespace

void sayMachineLine(const char* line) {
  std::fflush(stdout);
  std::fprintf(stderr, "morvane: %s\n", line);
}

SoundOutput::SoundOutput(TimeBase& time, const StartingTime* starting, HostSoundFactory factory,
                         const std::atomic<bool>& breakRequested)
    : time_(time), starting_(starting), factory_(std::move(factory)), breakRequested_(breakRequested) {}

SoundOutput::~SoundOutput() {
  finish();
  hostSound_.reset();
}

HostSound* SoundOutput::hostSound() {
  // On the way to a later start in real time the host's devices can be listed (the sound setup
  // offers them), though none is opened before the start.
  const bool virtualRun = starting_ ? starting_->liveIsVirtual() : time_.isVirtual();
  if (!hostSoundTried_ && factory_ && !virtualRun) {
    hostSoundTried_ = true;
    hostSound_ = factory_([this] { return breakRequested_.load(); });
  }
  return hostSound_.get();
}

// The device named in the sound settings could not be opened: which devices there are, when the
// name is none of them.
void SoundOutput::sayNoNamedDevice(const std::string& name) {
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
  sayMachineLine(line.c_str());
}

int SoundOutput::deviceCount() {
  HostSound* host = hostSound();
  return host ? host->deviceCount() : 0;
}

const char* SoundOutput::deviceName(int index) {
  HostSound* host = hostSound();
  return host && index >= 0 && index < host->deviceCount() ? host->deviceName(index) : "";
}

void SoundOutput::pump(int64_t now) {
  if (!clockSound_) return;
  // In virtual time exactly up to the clock, for the observers.
  const int64_t until = time_.isVirtual() ? now : now + clockSoundAheadNs;
  const uint64_t due = uint64_t(scaledDown(until - openedAt_, rate_, 1'000'000'000));
  while (pulled_ < due) {
    const int frames = int(std::min<uint64_t>(due - pulled_, 4096));
    buffer_.resize(size_t(frames) * channels_);
    pull_(context_, buffer_.data(), frames);
    const uint64_t startFrame = uint64_t(scaledDown(openedAt_, rate_, 1'000'000'000)) + pulled_;
    for (SoundObserver* o : observers_) o->onSound(startFrame, buffer_.data(), frames, rate_, channels_);
    pulled_ += uint64_t(frames);
  }
}

void SoundOutput::checkDeviceNow(int64_t now) {
  lastAliveCheckNs_ = now;
  if (!device_->alive()) playOnWithoutDevice();
}

void SoundOutput::goLive() {
  if (clockSound_ && !time_.isVirtual() && request_.device != SoundDevice::None) {
    clockSound_ = false;
    SoundRequest request = request_;
    request.deviceName = requestName_.c_str();
    openDevice(request, pull_, context_, pulled_);
  }
}

bool SoundOutput::open(const SoundRequest& request, SoundPull pull, void* context) {
  close();
  request_ = request;
  requestName_ = request.deviceName ? request.deviceName : "";
  if (time_.isVirtual() || request.device == SoundDevice::None) {
    if (!time_.isVirtual() && device_) device_.reset();
    openClock(request, pull, context);
    return true;
  }
  return openDevice(request, pull, context, 0);
}

// The song's stream from frame `fromFrame` on a device (the frames before it were mixed already),
// or, without one, played on silently in time.
bool SoundOutput::openDevice(const SoundRequest& request, SoundPull pull, void* context, uint64_t fromFrame) {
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
      device_ = host->open(name.empty() ? nullptr : name.c_str(), request.rate, request.channels, time_);
    }
    deviceName_ = name;
  }
  if (device_) {
    device_->attach(pull, context);
    deviceAttached_ = true;
    deviceFromFrame_ = fromFrame;
    rate_ = request.rate;
    channels_ = request.channels;
    pull_ = pull;
    context_ = context;
    return true;
  }
  if (breakRequested_.load()) {
    // The device was given up for a break that came while it opened: the show ends now.
  } else if (lost) {
    sayMachineLine("the sound device is gone and cannot be opened again; playing on without sound");
  } else if (request.device == SoundDevice::Named && fromFrame == 0) {
    sayNoNamedDevice(name);
    return false;
  } else if (!noDeviceSaid_) {
    sayMachineLine("no sound device; playing without sound");
  }
  noDeviceSaid_ = true;
  if (fromFrame == 0) {
    openClock(request, pull, context);
  } else {
    clockSound_ = true;  // the clock output goes on from where it is
  }
  return true;
}

// No device: a clock-driven output plays the song silently in time (or to the observers).
void SoundOutput::openClock(const SoundRequest& request, SoundPull pull, void* context) {
  clockSound_ = true;
  openedAt_ = time_.now();
  pulled_ = 0;
  rate_ = request.rate;
  channels_ = request.channels;
  pull_ = pull;
  context_ = context;
}

void SoundOutput::close() {
  if (clockSound_) pump(time_.now());
  clockSound_ = false;
  if (device_ && deviceAttached_) device_->detach();
  deviceAttached_ = false;
}

// The device went away in the middle of a song (its sound server ended): the song plays on
// silently in time from what was heard, as without a device. What was mixed ahead and never heard
// is skipped, so the song goes on where it was mixed up to once the clock gets there.
void SoundOutput::playOnWithoutDevice() {
  const int64_t now = time_.now();
  const uint64_t heard = deviceFromFrame_ + device_->framesHeard();
  const uint64_t mixed = std::max(deviceFromFrame_ + device_->framesMixed(), heard);
  device_->detach();
  deviceAttached_ = false;
  clockSound_ = true;
  openedAt_ = now - scaledDown(int64_t(heard), 1'000'000'000, rate_);
  pulled_ = mixed;
}

uint64_t SoundOutput::framesHeard() {
  if (device_ && deviceAttached_ && !device_->alive()) playOnWithoutDevice();
  if (device_ && deviceAttached_) return deviceFromFrame_ + device_->framesHeard();
  if (clockSound_) return uint64_t(scaledDown(time_.now() - openedAt_, rate_, 1'000'000'000));
  return 0;
}

int64_t SoundOutput::frameDueNs(uint64_t frames) {
  if (device_ && deviceAttached_ && !device_->alive()) playOnWithoutDevice();
  if (device_ && deviceAttached_) {
    // Frames mixed before the device took over were never played: they count as heard.
    return frames >= deviceFromFrame_ ? device_->frameDueNs(frames - deviceFromFrame_) : time_.now();
  }
  if (clockSound_) return openedAt_ + scaledUp(int64_t(frames), 1'000'000'000, rate_);
  return -1;
}

void SoundOutput::finish() {
  close();
  device_.reset();
}
