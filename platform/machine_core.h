// The virtual PC's state and its event loop: VGA (display memory, DAC, refresh and scan-out),
// the interval timer's channel 0, keyboard, memory, the sound output and the break request.
// One instance is current at a time; the functions of platform/machine.h act on it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/machine.h"
#include "platform/starting_time.h"
#include "platform/time_base.h"

class WavWriter;

// A sound device opened by a backend. It stays open from song to song: a stream is attached to
// it for each song and detached after, and between streams it plays silence.
class SoundDeviceOutput {
 public:
  virtual ~SoundDeviceOutput() = default;
  // Frame 0 of the stream is the first frame the device plays after this call.
  virtual void attach(SoundPull pull, void* context) = 0;
  // Returns once `pull` is no longer called.
  virtual void detach() = 0;
  // Frames of the attached stream heard so far.
  virtual uint64_t framesHeard() = 0;
  // Frames of the attached stream mixed so far (heard or still on their way).
  virtual uint64_t framesMixed() = 0;
  // Machine time at which `frames` frames of the stream will have been heard; -1 when unknown.
  virtual int64_t frameDueNs(uint64_t frames) = 0;
  // False once the device is gone (its sound server ended, the device unplugged).
  virtual bool alive() = 0;
  // Silent frames the device had to play because the mixing was late, since it opened.
  virtual uint64_t lateFrames() = 0;
  virtual int rate() const = 0;
  virtual int channels() const = 0;
};

// What a backend offers besides time: its sound devices.
class HostSound {
 public:
  virtual ~HostSound() = default;
  virtual int deviceCount() = 0;
  virtual const char* deviceName(int index) = 0;
  // Null when the device cannot be opened (name null: the default device). The device reads
  // the machine clock from its own thread.
  virtual std::unique_ptr<SoundDeviceOutput> open(const char* name, int rate, int channels, TimeBase& clock) = 0;
};

// Starts the host's sound system when the show first needs a device; null when it cannot.
using HostSoundFactory = std::function<std::unique_ptr<HostSound>()>;

class Machine {
 public:
  static constexpr int refreshRate = 70;
  static constexpr int64_t pollCostNs = 20'000;        // one poll in virtual time
  static constexpr int64_t retraceNs = 1'430'000;      // retrace bit after each scan-out
  static constexpr int64_t pitClockHz = 1'193'182;

  // With options.startNs, the machine runs on `prelude` (virtual time; a plain one when null) up
  // to that moment and then hands over to `time`: see goLive().
  Machine(const MachineOptions& options, std::unique_ptr<TimeBase> time, HostSoundFactory sound = {},
          std::unique_ptr<TimeBase> prelude = nullptr);
  ~Machine();

  static Machine* current();

  // Show-facing operations (platform/machine.h).
  void outPort(uint16_t port, uint8_t value);
  uint8_t inPort(uint16_t port);
  void setVideoMode(uint8_t mode);
  uint8_t* displayMemory() { return display_.data(); }
  void beforeWholeScreenWrite();
  uint32_t clockMilliseconds();
  void idle(int64_t ns);
  void poll();
  void pollUntil(int64_t quietUntilNs);
  bool keyWaiting();
  void* allocate(size_t bytes);
  void release(void* block);
  void setTimerInterrupt(void (*handler)()) { timerHandler_ = handler; }
  void setBreakHandler(void (*handler)()) { breakHandler_ = handler; }
  int soundDeviceCount();
  const char* soundDeviceName(int index);
  bool openSound(const SoundRequest& request, SoundPull pull, void* context);
  void closeSound();
  uint64_t soundFramesHeard();
  int64_t soundFrameDueNs(uint64_t frames);
  uint64_t soundLateFrames();

  // Host-facing.
  void addObserver(ScanoutObserver* observer) {
    observers_.push_back(observer);
    pictureWatched_ = pictureWatched_ || (tells(observer) && observer->watchesPicture());
  }
  void addSoundObserver(SoundObserver* observer) { soundObservers_.push_back(observer); }
  void pressKey() { hostKey_.store(true); }
  void requestBreak() {
    breakRequested_.store(true);
    time_->wake();
  }
  bool breakRequested() const { return breakRequested_.load(); }
  // Another source of key presses, asked at every keyboard poll (the terminal, for instance).
  void setKeySource(std::function<bool()> source) { keySource_ = std::move(source); }
  int64_t nowNs() { return time_->now(); }
  // Real time, on the show's own thread while the show rests (a browser page): scans out the
  // refreshes due by now, so that a host presenting at its own moments (the browser's animation
  // frames) shows the newest picture then, not only once the show wakes for its next refresh.
  void scanOutDue();
  const std::array<uint8_t, 768>& dac() const { return dac_; }
  bool graphics() const { return graphics_; }
  size_t blocksInUse() const { return blocks_.size(); }
  // At the end of the process: closes the sound, completes the WAV file, releases every block.
  void finish();
  // False while a run that starts later in the show is still on its way there.
  bool live() const { return live_; }

 private:
  void advance();
  int64_t nextEventTime() const;
  int64_t nextWakeTime() const;
  bool pictureChanged() const;
  int64_t refreshTime(uint64_t refresh) const;
  int64_t tickTime(uint64_t tick) const;
  void scanOut(uint64_t refresh, int64_t at);
  void pumpClockSound(int64_t now);
  void touch() {
    consecutivePolls_ = 0;
    quietUntil_ = 0;
    lastQuietHintNs_ = -1;
    hintReadings_ = 0;
    wokeFromQuiet_ = false;
  }
  bool tells(const ScanoutObserver* observer) const { return live_ || !observer->viewer(); }
  void goLive();
  HostSound* hostSound();
  bool openDeviceSound(const SoundRequest& request, SoundPull pull, void* context, uint64_t fromFrame);
  void openClockSound(const SoundRequest& request, SoundPull pull, void* context);
  void playOnWithoutDevice();
  void say(const char* line);
  void sayNoNamedDevice(const std::string& name);

  MachineOptions options_;
  std::unique_ptr<TimeBase> time_;
  // A run that starts later in the show: the clock that hands over at options_.startNs.
  StartingTime* startingTime_ = nullptr;
  bool live_ = true;
  HostSoundFactory hostSoundFactory_;
  std::unique_ptr<HostSound> hostSound_;
  bool hostSoundTried_ = false;
  std::vector<ScanoutObserver*> observers_;
  bool pictureWatched_ = false;
  std::vector<SoundObserver*> soundObservers_;

  // VGA
  std::array<uint8_t, 64000> display_{};
  std::array<uint8_t, 768> dac_{};
  uint8_t dacWriteIndex_ = 0, dacWriteComponent_ = 0;
  uint8_t dacReadIndex_ = 0, dacReadComponent_ = 0;
  bool graphics_ = false;
  uint64_t nextRefresh_ = 1;
  bool wholeWritePending_ = false;
  Scanout scanout_;

  // Interval timer, channel 0
  uint32_t pitReload_ = 65536;
  uint8_t pitAccess_ = 3;
  bool pitHighNext_ = false;
  uint8_t pitLow_ = 0;
  int64_t pitOrigin_ = 0;
  uint64_t nextTick_ = 1;
  void (*timerHandler_)() = nullptr;

  // Keyboard, break
  size_t nextKey_ = 0;
  bool keyLatched_ = false;
  std::atomic<bool> hostKey_{false};
  std::function<bool()> keySource_;
  std::atomic<bool> breakRequested_{false};
  bool breakDelivered_ = false;
  bool stdoutGone_ = false;
  void (*breakHandler_)() = nullptr;

  // Memory
  uint64_t allocationRequests_ = 0;
  std::set<void*> blocks_;

  // Sound
  std::unique_ptr<SoundDeviceOutput> device_;
  std::string deviceName_;  // the name it was opened with; empty for the default device
  // The stream's frame that the device's first frame carries: the song mixed before the device
  // took over (in virtual time, on the way to the moment a run starts at) is not played again.
  uint64_t deviceFromFrame_ = 0;
  SoundRequest soundRequest_;     // the open stream's request (its device name below)
  std::string soundRequestName_;
  bool deviceAttached_ = false;
  bool noDeviceSaid_ = false;
  bool clockSound_ = false;
  int64_t soundOpenedAt_ = 0;
  uint64_t soundPulled_ = 0;
  int soundRate_ = 44100, soundChannels_ = 2;
  SoundPull soundPull_ = nullptr;
  void* soundContext_ = nullptr;
  std::vector<int16_t> soundBuffer_;
  std::unique_ptr<WavWriter> wav_;

  int consecutivePolls_ = 0;
  int64_t lastPollNs_ = 0;  // real time: the last poll
  int64_t idleDueNs_ = 0;   // real time: where the last wait was due to end
  int64_t spinSinceNs_ = 0;   // real time: when the current run of polls began
  int64_t quietUntil_ = 0;    // real time: what is polled does not change before this
  int64_t lastQuietHintNs_ = -1;  // real time: the hint of the last reading of the song
  int hintReadings_ = 0;          // real time: readings of the song in a row with that hint
  bool wokeFromQuiet_ = false;    // real time: the polls since the last rest until quietUntil_
  bool quietIsExact_ = false;     // real time: quietUntil_ is when the retrace bit flips
  int64_t lastStatusReadNs_ = 0;
  int64_t lastAliveCheckNs_ = 0;
  static constexpr int64_t aliveCheckNs = 20'000'000;
  bool inAdvance_ = false;
  Machine* previous_ = nullptr;
};
