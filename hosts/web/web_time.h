// The machine clock in a browser page. A page has one thread, and the browser paints, plays and
// delivers keys only while that thread is handed back to it; the show's loops never return. So
// every wait of the machine rests: it unwinds the show's stack to the browser (Asyncify) and is
// resumed by a timer or a message. Virtual time rests only every so often, to run as fast as it
// can while the page stays alive; real time rests through each wait.
#pragma once

#include "platform/time_base.h"

// Hands the thread to the browser for about `ms` milliseconds; 0 only lets the events that
// already wait run (painting, keys). webWake() ends a rest early.
void webRest(double ms);
void webWake();

// The page's pause. Paused, the real-time clock stands still and the show's thread rests at its
// next wait in either time, so the show does nothing and its clock does not move; resumed, the
// clock goes on from where it stood, as if the pause had not been.
void webSetPaused(bool paused);
bool webPaused();

class WebVirtualTime final : public TimeBase {
 public:
  int64_t now() override { return now_; }
  void waitUntil(int64_t t) override;
  bool isVirtual() const override { return true; }
  void continueFrom(int64_t t) override { now_ = t; }

 private:
  int64_t now_ = 0;
  unsigned waitsSinceLook_ = 0;
  double lastRestMs_ = 0;
};

class WebRealTime final : public TimeBase {
 public:
  // `beforeRest` runs before each rest (keeps the sound output ahead of what is heard).
  explicit WebRealTime(void (*beforeRest)());
  int64_t now() override;
  void waitUntil(int64_t t) override;
  void wake() override { webWake(); }
  bool isVirtual() const override { return false; }
  void continueFrom(int64_t t) override;

 private:
  double startMs_;
  void (*beforeRest_)();
};
