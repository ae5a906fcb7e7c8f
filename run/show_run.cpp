// One run of the show for any frontend (see show_run.h).
#include "run/show_run.h"

#include "outputs/run_outputs.h"
#include "platform/show_main.h"

ShowRun::ShowRun(const RunSettings& settings, Frontend frontend)
    : machine_(settings.machine, std::move(frontend.time), std::move(frontend.sound), std::move(frontend.prelude)) {
  if (settings.flashing == Flashing::Reduced) limiter_ = std::make_unique<FlashLimiter>(frontend.picturesPerSecond);
  if (!settings.shotTimesMs.empty() && frontend.shots) {
    shots_ = frontend.shots(settings.shotsDir, settings.shotTimesMs);
    machine_.addObserver(shots_.get());
  }
  // The sound file is the clock-driven output's, which plays the whole song only in virtual time.
  if (!settings.wavPath.empty() && settings.machine.virtualTime) {
    soundFile_ = std::make_unique<SoundFile>(settings.wavPath);
    machine_.addSoundObserver(soundFile_.get());
  }
}

ShowRun::~ShowRun() {
  if (!finished_) finish(0);
}

int ShowRun::play(int argc, char** argv, int (*showMain)(int, char**)) {
  return morvane_run_show_main(argc, argv, showMain);
}

int ShowRun::finish(int status) {
  finished_ = true;
  machine_.finish();
  if (soundFile_) soundFile_->finish(machine_.nowNs());
  // Says which shots the run never reached.
  shots_.reset();
  completeRunOutputs();
  return anyOutputFailed() || machine_.standardOutputLost() ? 1 : status;
}
