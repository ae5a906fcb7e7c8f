// Reduced flashing (see flash_limiter.h).
#include "flashing/flash_limiter.h"

#include <algorithm>

namespace {

// Transitions at or after refresh `from`.
int countFrom(const std::deque<uint64_t>& times, uint64_t from) {
  return int(times.end() - std::lower_bound(times.begin(), times.end(), from));
}

}  // namespace

bool FlashLimiter::allows(const FlashCount& count, const LargeTransitions& large, int transitionGap) {
  const CountedTransitions added = count.wouldCount(large);
  const uint64_t now = count.refreshes();
  const uint64_t perSecond = uint64_t(count.perSecond());
  const uint64_t from = now + 1 >= perSecond ? now + 1 - perSecond : 0;
  if (added.red > 0 && countFrom(count.redTimes(), from) + added.red > maxRedTransitionsPerSecond) return false;
  if (added.general > 0) {
    const int inSecond = countFrom(count.generalTimes(), from);
    if (inSecond + added.general > maxTransitionsPerSecond) return false;
    if (inSecond >= 2 && now - count.generalTimes().back() < uint64_t(transitionGap)) return false;
  }
  return true;
}

bool FlashLimiter::allows(const ReadingTransitions& made) const {
  return allows(readings_.fields(), made.fields, transitionGap_) &&
         allows(readings_.whole(), made.whole, transitionGap_);
}

bool FlashLimiter::tryShow(const RgbPicture& picture) {
  const ReadingTransitions made = readings_.measure(picture);
  if (!allows(made)) return false;
  readings_.add(made);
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
    if (allows(readings_.measure(candidate_))) {
      allowed = weight;
    } else {
      refused = weight;
    }
  }
  blendPictures(shown_, input, allowed, candidate_);
  readings_.add(readings_.measure(candidate_));
  shown_ = candidate_;
  return shown_;
}
