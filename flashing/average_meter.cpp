// The whole picture's mean followed from picture to picture (see average_meter.h).
#include "flashing/average_meter.h"

#include <cmath>

#include "flashing/pixel_light.h"

namespace {

// Red is given noLimit as its dark limit, so the darker-mean test in step() never holds a red
// transition back for any mean below 1e9.
constexpr double luminanceStep = 0.1, darkerBelow = 0.8, redStep = 20.0, noLimit = 1e9;

// Zero counts as both signs, so a change that does not count (0) joins the running sum and never
// restarts it.
bool sameSign(double a, double b) { return (a <= 0 && b <= 0) || (a >= 0 && b >= 0); }

}  // namespace

int AverageMeter::step(const Follow& was, double mean, bool counts, double threshold, double darkLimit,
                       Follow& now) const {
  const double change = counts ? mean - was.mean : 0.0;
  // step() works on a copy of the kept follow, so a measure() without keep() leaves it unchanged
  // for the next try.
  now = was;
  now.mean = mean;
  if (sameSign(was.sum, change)) {
    // Once perSecond_ changes are held, the oldest leaves the sum; at 70 a second, the 71st change
    // drops the first.
    if (int(now.recent.size()) >= perSecond_) {
      now.sum -= now.recent.front();
      now.recent.pop_front();
    }
    now.recent.push_back(change);
    now.sum += change;
  } else {
    now.recent.assign(1, change);
    now.sum = change;
  }
  // A sum already past the threshold the same way makes no new transition: sums 0.08, then 0.13
  // (one), then 0.15 (none).
  if (sameSign(was.sum, now.sum) && std::fabs(was.sum) >= threshold) return 0;
  if (std::fabs(now.sum) < threshold || std::min(was.mean, mean) >= darkLimit) return 0;
  return now.sum > 0 ? 1 : -1;
}

LargeTransitions AverageMeter::measure(const RgbPicture& picture) {
  double luminance = 0, red = 0;
  int luminanceChanged = 0, redChanged = 0;
  for (size_t i = 0; i < size_t(picturePixels); ++i) {
    const uint8_t* now = &picture[i * 3];
    const PixelLight light = pixelLight(now);
    luminance += light.luminance;
    red += light.red;
    const uint8_t* was = &kept_[i * 3];
    // Only pixels whose bytes differ are measured again, and one counts as changed only if its
    // light differs.
    if (started_ && (now[0] != was[0] || now[1] != was[1] || now[2] != was[2])) {
      const PixelLight before = pixelLight(was);
      luminanceChanged += light.luminance != before.luminance;
      redChanged += light.red != before.red;
    }
  }
  luminance /= picturePixels;
  red /= picturePixels;
  measured_ = picture;
  LargeTransitions large;
  // The first picture only seeds the means and never makes a transition.
  if (!started_) {
    nextLuminance_ = {luminance, 0, {}};
    nextRed_ = {red, 0, {}};
    return large;
  }
  const int l = step(luminance_, luminance, luminanceChanged * 4 >= picturePixels, luminanceStep, darkerBelow,
                     nextLuminance_);
  const int r = step(red_, red, redChanged * 4 >= picturePixels, redStep, noLimit, nextRed_);
  large.up = l > 0;
  large.down = l < 0;
  large.redUp = r > 0;
  large.redDown = r < 0;
  return large;
}

void AverageMeter::keep() {
  // Without a measure() since the last keep(), nothing changes.
  if (!measured_) return;
  luminance_ = nextLuminance_;
  red_ = nextRed_;
  kept_ = *measured_;
  started_ = true;
  measured_.reset();
}
