// The virtual PC as its hosts see it, and the one header of platform/ they include: the window,
// the terminal, the page, the capture and the tools start a machine through VirtualPc, watch what
// it scans out and plays, feed it keys and breaks, and lend it their clock and sound devices.
// The show's own code uses platform/machine.h only; the machine's insides stay in platform/.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/time_base.h"

// Thrown by endProcess; caught where the show's thread starts. Show code never catches it.
struct ProcessEnd {
  int status;
};

// ---- What the machine shows ------------------------------------------------------------------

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

// ---- What the machine plays --------------------------------------------------------------------

// The clock-driven sound output as it plays (virtual time, or no device): `frames` interleaved
// 16-bit frames starting at frame position `at` of the machine's sound stream, where frame n
// belongs to machine time n / rate. Between songs nothing is played (silence).
class SoundObserver {
 public:
  virtual ~SoundObserver() = default;
  virtual void onSound(uint64_t at, const int16_t* samples, int frames, int rate, int channels) = 0;
};

// A sound device opened by a host. It stays open from song to song: a stream is attached to it
// for each song and detached after, and between streams it plays silence.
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

// A host's sound system: its devices.
class HostSound {
 public:
  virtual ~HostSound() = default;
  virtual int deviceCount() = 0;
  virtual const char* deviceName(int index) = 0;
  // Null when the device cannot be opened (name null: the default device). The device reads
  // the machine clock from its own thread.
  virtual std::unique_ptr<SoundDeviceOutput> open(const char* name, int rate, int channels, TimeBase& clock) = 0;
};

// Starts the host's sound system when the show first needs a device; null when it cannot. A
// sound server that keeps it waiting is given up once `breakRequested` says the show is to end.
using HostSoundFactory = std::function<std::unique_ptr<HostSound>(const std::function<bool()>& breakRequested)>;

// ---- Starting a machine ------------------------------------------------------------------------

// What the machine itself is told at its start (the run's settings: run/run_settings.h).
struct MachineOptions {
  bool virtualTime = false;
  std::vector<uint32_t> keyTimesMs;  // key presses at these machine times (virtual time)
  uint64_t failAllocation = 0;       // the Nth memory request fails (1-based); 0: none does
  // The machine runs in virtual time up to this moment (ns), then on its own clock.
  int64_t startNs = 0;
};

class Machine;

// A virtual PC. While it exists the show's platform calls (machine.h) go to it. It runs on the
// thread that runs the show; pressKey, requestBreak and breakRequested may be called from any
// thread, requestBreak from a signal handler too.
class VirtualPc {
 public:
  // In virtual time on the calling thread, without sound devices: for tests and tools.
  explicit VirtualPc(const MachineOptions& options = {});
  // On `time` (the host's clock), with the host's sound system. With options.startNs the machine
  // runs on `prelude` (virtual time; a plain one when null) up to that moment, then on `time`.
  VirtualPc(const MachineOptions& options, std::unique_ptr<TimeBase> time, HostSoundFactory sound,
            std::unique_ptr<TimeBase> prelude = nullptr);
  ~VirtualPc();
  VirtualPc(const VirtualPc&) = delete;
  VirtualPc& operator=(const VirtualPc&) = delete;

  void addObserver(ScanoutObserver* observer);
  void addSoundObserver(SoundObserver* observer);
  // Another source of key presses, asked at every keyboard poll (the terminal, for instance).
  void setKeySource(std::function<bool()> source);
  void pressKey();
  // The window was closed or the process asked to stop: the show's break handler runs at its
  // next contact with the machine.
  void requestBreak();
  bool breakRequested() const;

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
  // Real time, on the show's own thread while the show rests (a browser page): scans out the
  // refreshes due by now, so that a host presenting at its own moments (the browser's animation
  // frames) shows the newest picture then, not only once the show wakes for its next refresh.
  void scanOutDue();
  // Silent frames the sound device has had to play so far because the song was mixed too late.
  uint64_t soundLateFrames() const;
  // The DAC as it is now (red, green, blue per entry) and whether mode 13h is on.
  std::array<uint8_t, 768> dac() const;
  bool graphics() const;
  // Memory blocks obtained and not released.
  size_t blocksInUse() const;
  // True once the show's text could not be delivered (the reader of standard output had gone):
  // said on stderr when it happened; the run then fails.
  bool standardOutputLost() const;
  // Ends the run as the process end does: the sound played up to now reaches its observers,
  // blocks still held are released.
  void finish();

 private:
  std::unique_ptr<Machine> machine_;
};

// Runs the show on the backend the environment asks for (a window, headless real time, or
// virtual time) and returns the exit status of the process. Each host build defines it.
int runVirtualPc(int argc, char** argv, int (*showMain)(int, char**));
