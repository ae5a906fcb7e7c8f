// Reduced flashing (see flash_limiter.h).
#include "flashing/flash_limiter.h"

#include <algorithm>

namespace {

// Transitions at or after refresh `from`.
int countFrom(const std::deque<uint64_t>& times, uint64_t from) {
  return int(times.end() - std::lower_bound(times.begin(), times.end(), from));
}

}  // namespace

bool FlashLimiter::allows(const FlashCount& count, const Beat& beat, const LargeTransitions& large) const {
  const CountedTransitions added = count.wouldCount(large);
  const uint64_t now = count.refreshes();
  const uint64_t perSecond = uint64_t(count.perSecond());
  const uint64_t from = now + 1 >= perSecond ? now + 1 - perSecond : 0;
  if (added.red > 0 && countFrom(count.redTimes(), from) + added.red > maxRedTransitionsPerSecond) return false;
  if (added.general == 0) return true;
  const int inSecond = countFrom(count.generalTimes(), from);
  if (inSecond + added.general > maxTransitionsPerSecond) return false;
  const bool opens = added.general == 2 || !beat.open || inSecond == 0;
  if (!opens) return true;
  // Room for the closing transition too, among the transitions still in the second half a beat
  // later, when it comes at the latest in a flash of the steady beat; and an even beat after the
  // last flash.
  if (countFrom(count.generalTimes(), from + uint64_t(openingGap_ / 2)) + 2 > maxTransitionsPerSecond) return false;
  return inSecond == 0 || now - beat.lastOpening >= uint64_t(openingGap_);
}

void FlashLimiter::follow(Beat& beat, const FlashCount& count, const LargeTransitions& large) {
  const int added = count.wouldCount(large).general;
  if (added == 0) return;
  const uint64_t now = count.refreshes();
  const uint64_t perSecond = uint64_t(count.perSecond());
  const uint64_t from = now + 1 >= perSecond ? now + 1 - perSecond : 0;
  if (countFrom(count.generalTimes(), from) == 0) beat.open = false;  // after a quiet second
  if (added == 2 || !beat.open) beat.lastOpening = now;
  if (added == 1) beat.open = !beat.open;
}

bool FlashLimiter::allows(const ReadingTransitions& made) const {
  return allows(readings_.fields(), fieldBeat_, made.fields) && allows(readings_.whole(), wholeBeat_, made.whole);
}

void FlashLimiter::show(const ReadingTransitions& made) {
  follow(fieldBeat_, readings_.fields(), made.fields);
  follow(wholeBeat_, readings_.whole(), made.whole);
  readings_.add(made);
}

bool FlashLimiter::tryShow(const RgbPicture& picture) {
  const ReadingTransitions made = readings_.measure(picture);
  if (!raisesNoRed(made) || !allows(made)) return false;
  show(made);
  if (&picture != &shown_) shown_ = picture;
  return true;
}

const RgbPicture& FlashLimiter::next(const RgbPicture& input) {
  const ReadingTransitions made = readings_.measure(input);
  if (raisesNoRed(made) && allows(made)) {
    show(made);
    shown_ = input;
    return shown_;
  }
  ++heldBack_;
  // Saturated red that rises would have to fall again, a red flash, at a moment no limiter can
  // see coming; so it never rises: the picture goes on with its reds taken toward grey, as little
  // as keeps them below a large transition.
  const RgbPicture* target = &input;
  if (!raisesNoRed(made)) {
    int allowed = 256, refused = 0;
    while (allowed - refused > 8) {
      const int weight = (allowed + refused) / 2;
      lessRed(input, weight, target_);
      if (raisesNoRed(readings_.measure(target_))) {
        allowed = weight;
      } else {
        refused = weight;
      }
    }
    lessRed(input, allowed, target_);
    target = &target_;
    if (tryShow(target_)) return shown_;
  }
  // The largest step toward the input that the limits allow, to 1/64; no step at all (the
  // picture shown stays) makes no transition, so the search always ends with a picture.
  int allowed = 0, refused = 256;
  while (refused - allowed > 4) {
    const int weight = (allowed + refused) / 2;
    blendPictures(shown_, *target, weight, candidate_);
    const ReadingTransitions step = readings_.measure(candidate_);
    if (raisesNoRed(step) && allows(step)) {
      allowed = weight;
    } else {
      refused = weight;
    }
  }
  // Three quarters of it: a pulse at the very edge of a transition is one for an analyser that
  // follows each pixel a little otherwise (from refresh to refresh, or in fields placed a pixel
  // apart), so the limiter keeps a margin; that is still a pulse on every refresh of a hit.
  allowed = allowed * 3 / 4;
  blendPictures(shown_, *target, allowed, candidate_);
  show(readings_.measure(candidate_));
  shown_ = candidate_;
  return shown_;
}
