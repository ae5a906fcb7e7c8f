// The machine's sound output: each song's stream goes to a sound device of the host when one can
// be opened, and otherwise to an output driven by the machine clock, which plays it silently in
// time (or, in virtual time, exactly as far as the clock has got, for the sound observers). The
// output switches between the two as devices come and go: a device that went away mid-song
// hands over to the clock from what was heard; a run that starts later in the show mixes on the
// clock up to that moment and hands over to a device there.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host.h"

class StartingTime;

class SoundOutput {
 public:
  // `time` is the machine's clock; `starting` its hand-over when the run starts later in the show.
  // A break that came while a device was opening is read from `breakRequested`.
  SoundOutput(TimeBase& time, const StartingTime* starting, HostSoundFactory factory,
              const std::atomic<bool>& breakRequested);
  ~SoundOutput();

  void addObserver(SoundObserver* observer) { observers_.push_back(observer); }
  int deviceCount();
  const char* deviceName(int index);
  bool open(const SoundRequest& request, SoundPull pull, void* context);
  void close();
  uint64_t framesHeard();
  int64_t frameDueNs(uint64_t frames);
  bool onDevice() const { return device_ && deviceAttached_; }
  uint64_t lateFrames() const { return device_ ? device_->lateFrames() : 0; }

  // The clock-driven output plays up to `now`.
  void pump(int64_t now);
  // A device that went away is noticed at the show's next contact, not only when it next reads
  // the song position, so that the song's time runs on from where it was heard.
  void checkDevice(int64_t now) {
    if (device_ && deviceAttached_ && now - lastAliveCheckNs_ >= aliveCheckNs) checkDeviceNow(now);
  }
  // The run has reached the moment it starts at: the song plays on on a device from there.
  void goLive();
  // Closes the stream and the device.
  void finish();

 private:
  static constexpr int64_t aliveCheckNs = 20'000'000;
  void checkDeviceNow(int64_t now);
  HostSound* hostSound();
  bool openDevice(const SoundRequest& request, SoundPull pull, void* context, uint64_t fromFrame);
  void openClock(const SoundRequest& request, SoundPull pull, void* context);
  void playOnWithoutDevice();
  void sayNoNamedDevice(const std::string& name);

  TimeBase& time_;
  const StartingTime* starting_;
  HostSoundFactory factory_;
  const std::atomic<bool>& breakRequested_;
  std::vector<SoundObserver*> observers_;
  std::unique_ptr<HostSound> hostSound_;
  bool hostSoundTried_ = false;

  std::unique_ptr<SoundDeviceOutput> device_;
  std::string deviceName_;  // the name it was opened with; empty for the default device
  // The stream's frame that the device's first frame carries: the song mixed before the device
  // took over (in virtual time, on the way to the moment a run starts at) is not played again.
  uint64_t deviceFromFrame_ = 0;
  SoundRequest request_;  // the open stream's request (its device name below)
  std::string requestName_;
  bool deviceAttached_ = false;
  bool noDeviceSaid_ = false;
  bool clockSound_ = false;
  int64_t openedAt_ = 0;
  uint64_t pulled_ = 0;
  int rate_ = 44100, channels_ = 2;
  SoundPull pull_ = nullptr;
  void* context_ = nullptr;
  std::vector<int16_t> buffer_;
  int64_t lastAliveCheckNs_ = 0;
};

// Says "morvane: <line>" on stderr, after the show's own text so far.
void sayMachineLine(const char* line);
