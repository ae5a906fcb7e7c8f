// Reduced flashing (see flash_limiter.h).
#include "flashing/flash_limiter.h"

#include <algorithm>

namespace {

// Transitions at or after refresh `from`.
int countFrom(const std::deque<uint64_t>& times, uint64_t from) {
  return int(times.end() - std::lower_bound(times.begin(), times.end(), from));
}

}  // namespace

bool FlashLimiter::allows(const LargeTransitions& large) const {
  const CountedTransitions added = count_.wouldCount(large);
  const uint64_t now = count_.refreshes();
  const uint64_t perSecond = uint64_t(count_.perSecond());
  const uint64_t from = now + 1 >= perSecond ? now + 1 - perSecond : 0;
  if (added.red > 0 && countFrom(count_.redTimes(), from) + added.red > redTransitionsPerSecond) return false;
  if (added.general > 0) {
    const int inSecond = countFrom(count_.generalTimes(), from);
    if (inSecond + added.general > transitionsPerSecond) return false;
    if (inSecond >= 2 && now - count_.generalTimes().back() < uint64_t(transitionGap_)) return false;
  }
  return true;
}

bool FlashLimiter::tryShow(const RgbPicture& picture) {
  const LargeTransitions large = meter_.measure(picture);
  if (!allows(large)) return false;
  meter_.keep();
  count_.add(large);
  if (&picture != &shown_) shown_ = picture;
  return true;
}

const RgbPicture& FlashLimiter::next(const RgbPicture& input) {
  if (tryShow(input)) return shown_;
  ++heldBack_;
  // The largest step toward the input that the limits allow, to 1/16; no step at all (the
  // picture shown stays) makes no transition, so the search always ends with a picture.
  int allowed = 0, refused = 256;
  while (refused - allowed > 16) {
    const int weight = (allowed + refused) / 2;
    blendPictures(shown_, input, weight, candidate_);
    if (allows(meter_.measure(candidate_))) {
      allowed = weight;
    } else {
      refused = weight;
    }
  }
  blendPictures(shown_, input, allowed, candidate_);
  const LargeTransitions large = meter_.measure(candidate_);
  meter_.keep();
  count_.add(large);
  shown_ = candidate_;
  return shown_;
}
