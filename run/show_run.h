// One run of the show, set up the same way for every frontend (the window, the terminal, the
// page, the capture): the machine on the frontend's clock and sound, reduced flashing's limiter,
// the frame shots and the sound file the settings ask for, the show's main, and at the end the
// completion of every file the run writes. A frontend differs only in how it presents the
// pictures and the sound (its own observers on machine()) and where its time comes from.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "flashing/flash_limiter.h"
#include "outputs/sound_file.h"
#include "platform/host.h"
#include "run/run_settings.h"

// Takes the pictures that MORVANE_SHOT_AT asks for (PNG files natively, checksums on the page).
using FrameShotsFactory =
    std::function<std::unique_ptr<ScanoutObserver>(const std::string& dir, const std::vector<uint32_t>& timesMs)>;

// What a frontend brings to a run.
struct Frontend {
  std::unique_ptr<TimeBase> time;     // the machine's clock once the run is live
  HostSoundFactory sound;             // its sound devices; none: the song plays on the clock
  std::unique_ptr<TimeBase> prelude;  // on the way to a later start; null: plain virtual time
  FrameShotsFactory shots;            // null: the run takes no frame shots
  int picturesPerSecond = 70;         // of what it presents: reduced flashing limits per picture
};

class ShowRun {
 public:
  ShowRun(const RunSettings& settings, Frontend frontend);
  ~ShowRun();
  ShowRun(const ShowRun&) = delete;
  ShowRun& operator=(const ShowRun&) = delete;

  VirtualPc& machine() { return machine_; }
  // Reduced flashing, which every picture the frontend presents goes through; null for full.
  FlashLimiter* limiter() { return limiter_.get(); }
  // Runs the show's main on the machine (on the calling thread) and returns its exit status.
  int play(int argc, char** argv, int (*showMain)(int, char**));
  // Ends the run: the machine stops, the files it wrote are completed and put in place. Returns
  // `status`, or 1 when one of them could not be written or the show's text was lost.
  int finish(int status);

 private:
  std::unique_ptr<FlashLimiter> limiter_;
  std::unique_ptr<SoundFile> soundFile_;
  std::unique_ptr<ScanoutObserver> shots_;
  VirtualPc machine_;  // last: gone before the observers above
  bool finished_ = false;
};
