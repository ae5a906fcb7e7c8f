// The real-time pacing rules and their tuning (see real_time_pacing.h).
#include "platform/real_time_pacing.h"

#include <cstdlib>

namespace {
// Polls in a row without any other contact for longer than this are a wait on something that
// changes by itself (the song, the retrace): the machine then rests until it can change.
constexpr int64_t spinNs = 1'000'000;
constexpr int64_t shortRestNs = 500'000;
// Readings in a row from which the show counts as spinning. A frame may read the song position
// a few times in one go (the torus tests two lines of two orders each); a wait loop gets here
// within microseconds.
constexpr int spinPolls = 16;
// Polls further apart than this have work between them (a frame drawn between two readings of
// the song position): they are not a spin, and the show is not made to rest.
constexpr int64_t workBetweenPollsNs = 200'000;
// A wait that begins within this of where the last one was due to end is reckoned from there, so
// the time it took to wake and the work between waits do not add up over a run of waits.
constexpr int64_t catchUpNs = 14'000'000;
// Two expectations of the song's next change closer than this are the same change.
constexpr int64_t sameChangeNs = 1'000'000;
}  // namespace

// A rest until the song's next change is for a show that reads the song again and again (a wait
// loop). The first two readings of a new row are answered at once: the loop that saw the change
// may end on it, and the next loop may end on its first reading (the end of a part, then the
// wait for the next one). The device's latency is re-estimated as the server reports it, so the
// same change may be expected a few microseconds apart.
void RealTimePacing::songChangesAt(int64_t t) {
  const bool sameChange = lastQuietHintNs_ >= 0 && std::llabs(t - lastQuietHintNs_) < sameChangeNs;
  hintReadings_ = sameChange ? hintReadings_ + 1 : 1;
  lastQuietHintNs_ = t;
  quietUntil_ = hintReadings_ >= 3 ? t : 0;
}

RealTimePacing::Rest RealTimePacing::poll(int64_t now) {
  // A poll soon after the last one continues a spin; one after a stretch of work (a frame drawn
  // between two readings of the song position) starts the count again.
  if (now - lastPollNs_ > workBetweenPollsNs) {
    consecutivePolls_ = 0;
    hintReadings_ = 0;
    lastQuietHintNs_ = -1;
    wokeFromQuiet_ = false;
  }
  ++consecutivePolls_;
  // A loop that was woken by the change it waited for goes back to rest as soon as it reads the
  // new state a third time: it is still waiting. Until then it runs without rests, so the change
  // reaches it at once.
  const bool resumeRest = wokeFromQuiet_ && quietUntil_ > now;
  Rest rest;
  if (resumeRest || consecutivePolls_ >= spinPolls) {
    // Spinning on something that changes by itself: rest until the machine's next event, and
    // once the spin has lasted, until what is polled can change, when that is known; else wake
    // often enough to see it move. The retrace bit flips when the machine says; the song's next
    // change is an expectation that a frame reading the song several times in one go must not
    // be made to wait for.
    if (consecutivePolls_ == spinPolls) spinSinceNs_ = now;
    rest.due = true;
    rest.until = now + shortRestNs;
    rest.quiet = quietUntil_ > now && (resumeRest || quietIsExact_ || now - spinSinceNs_ >= spinNs);
    if (rest.quiet) rest.until = quietUntil_;
  }
  return rest;
}

void RealTimePacing::polled(int64_t now, const Rest& rest) {
  if (rest.quiet) {
    wokeFromQuiet_ = true;
    consecutivePolls_ = 0;
  }
  lastPollNs_ = now;
  // What the poller knew holds for its own reading only: a reading of the clock or the keyboard
  // that follows a wait on the song must not sleep until the song's next row.
  quietUntil_ = 0;
  quietIsExact_ = false;
}

int64_t RealTimePacing::waitStart(int64_t now) const {
  if (idleDueNs_ > 0 && now >= idleDueNs_ && now - idleDueNs_ < catchUpNs) return idleDueNs_;
  return now;
}
