// The virtual PC as its host sees it: choosing a backend from the environment, running the
// show's main on it, observing what it scans out, and the in-process machine used by tests and
// tools. The show's own code uses platform/machine.h only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "flashing/flashing_setting.h"

// Thrown by endProcess; caught where the show's thread starts. Show code never catches it.
struct ProcessEnd {
  int status;
};

// One refresh of the virtual VGA: display memory as the DAC showed it at that moment.
struct Scanout {
  std::array<uint8_t, 64000> pixels{};
  std::array<uint8_t, 768> palette{};  // red, green, blue per entry, 6-bit components
  bool graphics = false;               // false in text mode: nothing is shown
  uint64_t refresh = 0;                // refresh number, 70 per second since start
  int64_t timeNs = 0;                  // machine time of the refresh
};

class ScanoutObserver {
 public:
  virtual ~ScanoutObserver() = default;
  virtual void onScanout(const Scanout& scanout) = 0;
  virtual void onVideoMode(bool /*graphics*/) {}
  // False for an observer that never looks at the picture: with none that does, a resting show
  // in real time is not woken to scan out a refresh that nobody sees.
  virtual bool watchesPicture() const { return true; }
  // True for what the viewer sees and uses (the window, the page's canvas, the terminal's keys),
  // false for the files a run writes. A run that starts later in the show (MORVANE_START) tells
  // a viewer nothing before that moment: the video mode as it is then, and every refresh from
  // then on.
  virtual bool viewer() const { return false; }
};

// The clock-driven sound output as it plays (virtual time, or no device): `frames` interleaved
// 16-bit frames starting at frame position `at` of the machine's sound stream, where frame n
// belongs to machine time n / rate. Between songs nothing is played (silence).
class SoundObserver {
 public:
  virtual ~SoundObserver() = default;
  virtual void onSound(uint64_t at, const int16_t* samples, int frames, int rate, int channels) = 0;
};

// Settings taken from the environment (MORVANE_*). See the README.
struct MachineOptions {
  bool virtualTime = false;
  std::vector<uint32_t> keyTimesMs;   // MORVANE_KEYS, virtual time only
  std::string shotsDir;               // MORVANE_SHOTS
  std::vector<uint32_t> shotTimesMs;  // MORVANE_SHOT_AT
  std::string wavPath;                // MORVANE_WAV, virtual time only
  uint64_t failAllocation = 0;        // MORVANE_FAIL_ALLOC: the Nth memory request fails (1-based)
  // MORVANE_START: the machine runs in virtual time up to this moment (ns), then on its own clock.
  int64_t startNs = 0;
  Flashing flashing = Flashing::Full;  // MORVANE_FLASHING: what the window or page shows
};

// Reads the MORVANE_* settings. On a malformed one returns false with a one-line reason.
bool machineOptionsFromEnvironment(MachineOptions& options, std::string& error);

// Runs the show on the backend the environment asks for (a window, headless real time, or
// virtual time) and returns the exit status of the process.
int runVirtualPc(int argc, char** argv, int (*showMain)(int, char**));

class Machine;

// A machine in virtual time on the calling thread, for tests and tools. While it exists the
// show's platform calls go to it.
class VirtualPc {
 public:
  explicit VirtualPc(const MachineOptions& options = {});
  ~VirtualPc();
  VirtualPc(const VirtualPc&) = delete;
  VirtualPc& operator=(const VirtualPc&) = delete;

  void addObserver(ScanoutObserver* observer);
  void addSoundObserver(SoundObserver* observer);
  // Runs code that may end the process; returns its exit status, or -1 if it returned.
  template <typename F>
  int run(F&& code) {
    try {
      code();
    } catch (const ProcessEnd& end) {
      return end.status;
    }
    return -1;
  }
  int64_t nowNs() const;
  void pressKey();
  void requestBreak();
  // The DAC as it is now (red, green, blue per entry) and whether mode 13h is on.
  std::array<uint8_t, 768> dac() const;
  bool graphics() const;
  // Memory blocks obtained and not released.
  size_t blocksInUse() const;
  // Ends the run as the process end does: the sound played up to now reaches its observers,
  // blocks still held are released.
  void finish();

 private:
  std::unique_ptr<Machine> machine_;
};
