// The MORVANE_WAV file (see sound_file.h).
#include "outputs/sound_file.h"

#include <cstring>

#include "outputs/run_outputs.h"

// Discarding removes the temporary and leaves the wanted name as it was; clearing wav_ makes every
// later onSound and finish return early.
void SoundFile::failed(const std::string& reason) {
  file_.discard();
  wav_.reset();
  reportOutputFailure("cannot write the sound file " + path_ + ": " + reason);
}

void SoundFile::onSound(uint64_t at, const int16_t* samples, int frames, int rate, int channels) {
  // opened_ is set before the open is tried, so a failed open is reported once and never retried.
  if (!opened_) {
    opened_ = true;
    std::string reason;
    if (!file_.open(path_, reason)) {
      failed(reason);
      return;
    }
    wav_ = std::make_unique<WavWriter>(file_, rate, channels);
  }
  if (!wav_) return;
  wav_->write(at, samples, frames);
  // WavWriter ignores each write's result, so the file's kept first failure is checked after every
  // batch.
  if (file_.failure() != 0) failed(file_.failureReason());
}

void SoundFile::finish(int64_t endNs) {
  if (!wav_) return;
  // The product is widened to 128 bits so it cannot overflow: 1,500,000,000 ns at 44100 Hz gives
  // 66150 frames.
  wav_->finish(uint64_t(__int128(endNs) * wav_->rate() / 1'000'000'000));
  std::string reason;
  if (file_.failure() != 0) {
    failed(file_.failureReason());
  } else if (!file_.commit(reason)) {
    failed(reason);
  }
  wav_.reset();
}
