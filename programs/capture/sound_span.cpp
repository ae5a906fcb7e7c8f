// WAV file of the captured span of the machine's sound (see sound_span.h).
#include "programs/capture/sound_span.h"

#include <cstring>

namespace {
// Opens the file before the writer puts its header into it.
OutputFile& opened(OutputFile& file, const std::string& path, const std::string& shownAs, std::string& error) {
  // Used in SoundSpan's initializer list so file_ is opened before wav_ is built on it; this
  // relies on file_ being declared before wav_.
  std::string reason;
  if (!file.openOwn(path, reason)) error = "cannot write " + shownAs + ": " + reason;
  return file;
}
}  // namespace

SoundSpan::SoundSpan(const std::string& path, const std::string& shownAs, int rate, int channels, uint64_t first)
    : shownAs_(shownAs), wav_(opened(file_, path, shownAs, error_), rate, channels, first), first_(first) {
  // Catches a failure while the writer put the header in at construction.
  checkFile();
}

void SoundSpan::checkFile() {
  // Only the first error is kept; later ones would hide its cause.
  if (error_.empty() && file_.failure() != 0)
    error_ = "cannot write " + shownAs_ + ": " + std::strerror(file_.failure());
}

void SoundSpan::onSound(uint64_t at, const int16_t* samples, int frames, int rate, int channels) {
  if (!file_.isOpen() || !error_.empty()) return;
  // After a format change the error is set and every later block is ignored.
  if (rate != wav_.rate() || channels != wav_.channels()) {
    error_ = "the sound output changed its format during the show";
    return;
  }
  wav_.write(at, samples, frames);
  checkFile();
}

bool SoundSpan::finish(uint64_t count, std::string& error) {
  if (file_.isOpen() && error_.empty()) {
    // first_ + count is the end of the span in the machine's sample numbering.
    wav_.finish(first_ + count, true);
    checkFile();
    std::string reason;
    // Commits only when nothing failed before; a commit failure is reported only if no earlier
    // error exists.
    if (!file_.commit(reason) && error_.empty()) error_ = "cannot write " + shownAs_ + ": " + reason;
  }
  error = error_;
  return error_.empty();
}
