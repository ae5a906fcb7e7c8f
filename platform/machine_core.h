// The virtual PC's insides, private to platform/ (tests may look in): the machine that ties the
// devices together (VGA, interval timer, keyboard, memory, sound output) and its event loop. One
// instance is current at a time; the functions of platform/machine.h act on it. Hosts reach it
// through VirtualPc (platform/host.h) only.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/host.h"
#include "platform/interval_timer.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "platform/memory_blocks.h"
#include "platform/real_time_pacing.h"
#include "platform/sound_output.h"
#include "platform/starting_time.h"
#include "platform/time_base.h"
#include "platform/vga.h"

class Machine {
 public:
  static constexpr int refreshRate = Vga::refreshRate;
  static constexpr int64_t pollCostNs = 20'000;  // one poll in virtual time
  static constexpr int64_t retraceNs = Vga::retraceNs;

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
  uint8_t* displayMemory() { return vga_.displayMemory(); }
  void beforeWholeScreenWrite();
  uint32_t clockMilliseconds();
  void idle(int64_t ns);
  void poll();
  void pollUntil(int64_t quietUntilNs);
  bool skipPollsBefore(int64_t quietUntilNs);
  bool keyWaiting();
  void* allocate(size_t bytes) { return memory_.allocate(bytes); }
  void release(void* block) { memory_.release(block); }
  void setTimerInterrupt(void (*handler)()) { timer_.setHandler(handler); }
  void setBreakHandler(void (*handler)()) { breakHandler_ = handler; }
  int soundDeviceCount() { return sound_.deviceCount(); }
  const char* soundDeviceName(int index) { return sound_.deviceName(index); }
  bool openSound(const SoundRequest& request, SoundPull pull, void* context);
  void closeSound() { sound_.close(); }
  uint64_t soundFramesHeard() { return sound_.framesHeard(); }
  bool soundOnDevice() const { return sound_.onDevice(); }
  int64_t soundFrameDueNs(uint64_t frames) { return sound_.frameDueNs(frames); }
  uint64_t soundLateFrames() const { return sound_.lateFrames(); }

  // Host-facing (VirtualPc).
  void addObserver(ScanoutObserver* observer) {
    observers_.push_back(observer);
    pictureWatched_ = pictureWatched_ || (tells(observer) && observer->watchesPicture());
  }
  void addSoundObserver(SoundObserver* observer) { sound_.addObserver(observer); }
  void pressKey() { keyboard_.press(); }
  void requestBreak() {
    breakRequested_.store(true);
    time_->wake();
  }
  bool breakRequested() const { return breakRequested_.load(); }
  void setKeySource(std::function<bool()> source) { keyboard_.setSource(std::move(source)); }
  int64_t nowNs() { return time_->now(); }
  void scanOutDue();
  const std::array<uint8_t, 768>& dac() const { return vga_.dac(); }
  bool graphics() const { return vga_.graphics(); }
  size_t blocksInUse() const { return memory_.inUse(); }
  bool standardOutputLost() const { return stdoutGone_; }
  // At the end of the process: closes the sound, releases every block.
  void finish();
  // False while a run that starts later in the show is still on its way there.
  bool live() const { return live_; }

 private:
  void advance();
  int64_t nextEventTime() const;
  int64_t nextWakeTime() const;
  void scanOut(uint64_t refresh, int64_t at);
  void touch() { pacing_.touch(); }
  bool tells(const ScanoutObserver* observer) const { return live_ || !observer->viewer(); }
  void goLive();

  MachineOptions options_;
  std::unique_ptr<TimeBase> time_;
  // A run that starts later in the show: the clock that hands over at options_.startNs.
  StartingTime* startingTime_ = nullptr;
  bool live_ = true;
  std::vector<ScanoutObserver*> observers_;
  bool pictureWatched_ = false;

  Vga vga_;
  uint64_t nextRefresh_ = 1;
  bool wholeWritePending_ = false;
  Scanout scanout_;
  IntervalTimer timer_;
  Keyboard keyboard_;
  MemoryBlocks memory_;
  std::atomic<bool> breakRequested_{false};
  SoundOutput sound_;
  RealTimePacing pacing_;

  bool breakDelivered_ = false;
  bool stdoutGone_ = false;
  void (*breakHandler_)() = nullptr;
  bool inAdvance_ = false;
  Machine* previous_ = nullptr;
};
