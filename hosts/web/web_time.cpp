// Rests of the show's thread in the page, and the two machine clocks built on them.
#include "hosts/web/web_time.h"

#include <emscripten.h>

#include <algorithm>

extern "C" {
// From morvane_web.js: the rest itself unwinds to the browser (an Asyncify import).
void morvane_rest(double ms);
void morvane_wake();
}

namespace {
// Virtual time looks at the wall clock every so many waits, and rests once a slice has passed:
// long enough that the rests cost little, short enough that the page paints and takes keys.
constexpr unsigned waitsPerLook = 512;
constexpr double sliceMs = 30.0;
// Real time rests at most this long at a time, so the sound is topped up well within the half
// second mixed ahead even while the show idles for seconds.
constexpr int64_t longestRestNs = 50'000'000;
// A paused show rests this long at a time; the page's resume wakes it at once.
constexpr double pausedRestMs = 1000.0;

bool paused = false;
double pausedAtMs = 0;   // the page's time when the pause began
double pausedForMs = 0;  // the length of the pauses that ended

// The page's time less its pauses, standing still during one: the real-time clock's base.
double unpausedNowMs() { return (paused ? pausedAtMs : emscripten_get_now()) - pausedForMs; }
}  // namespace

void webRest(double ms) { morvane_rest(ms); }
void webWake() { morvane_wake(); }

void webSetPaused(bool on) {
  if (on == paused) return;
  if (on) {
    pausedAtMs = emscripten_get_now();
  } else {
    pausedForMs += emscripten_get_now() - pausedAtMs;
  }
  paused = on;
  if (!on) webWake();
}

bool webPaused() { return paused; }

void WebVirtualTime::waitUntil(int64_t t) {
  while (paused) webRest(pausedRestMs);
  if (t > now_) now_ = t;
  if (++waitsSinceLook_ < waitsPerLook) return;
  waitsSinceLook_ = 0;
  const double wall = emscripten_get_now();
  if (wall - lastRestMs_ < sliceMs) return;
  webRest(0);
  lastRestMs_ = emscripten_get_now();
}

WebRealTime::WebRealTime(void (*beforeRest)()) : startMs_(unpausedNowMs()), beforeRest_(beforeRest) {}

int64_t WebRealTime::now() { return int64_t((unpausedNowMs() - startMs_) * 1e6); }

void WebRealTime::continueFrom(int64_t t) { startMs_ = unpausedNowMs() - double(t) / 1e6; }

// A browser timer fires a millisecond or more late (4 ms once timers are nested); a wait may
// therefore end a little after t, as a real sleep may. Under a millisecond left, the rest only
// lets waiting events run. A long wait returns early after one rest, which a real wait may do:
// the machine waits again.
void WebRealTime::waitUntil(int64_t t) {
  if (paused) {
    webRest(pausedRestMs);
    return;
  }
  const int64_t left = std::min(t - now(), longestRestNs);
  if (left <= 0) return;
  if (beforeRest_) beforeRest_();
  webRest(left >= 1'000'000 ? double(left / 1'000'000) : 0.0);
}
