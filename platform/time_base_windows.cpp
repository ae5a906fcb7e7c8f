// Real time for the machine clock on Windows: the steady clock (QueryPerformanceCounter), with
// waits on a waitable timer and an event. Windows' ordinary timers tick every 15.6 ms; a
// high-resolution waitable timer (Windows 10 1803 and later) ends a wait within about a
// millisecond, which the show's short waits (a refresh is 14.3 ms) need. Where there is none, the
// system timer is set to 1 ms (timeBeginPeriod) for the life of the clock. The event ends a wait
// early: a break (Ctrl+C, closing the window) never waits for a long pause to end.
#include <windows.h>

#include <timeapi.h>

#include <cstdint>

#include "platform/time_base.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace {
HANDLE timer = nullptr;  // one waitable timer, for the one clock's one waiting thread
bool coarse = false;
}  // namespace

RealTime::RealTime() {
  wake_ = reinterpret_cast<std::intptr_t>(CreateEventW(nullptr, FALSE, FALSE, nullptr));
  if (!timer) {
    timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
    if (!timer) {
      timer = CreateWaitableTimerW(nullptr, TRUE, nullptr);
      coarse = true;
    }
  }
  if (coarse) timeBeginPeriod(1);
}

RealTime::~RealTime() {
  if (wake_ != 0 && wake_ != -1) CloseHandle(reinterpret_cast<HANDLE>(wake_));
  if (coarse) timeEndPeriod(1);
}

void RealTime::waitUntil(int64_t t) {
  const int64_t left = t - now();
  if (left <= 0) return;
  HANDLE wake = reinterpret_cast<HANDLE>(wake_);
  LARGE_INTEGER due;
  due.QuadPart = -((left + 99) / 100);  // relative, in 100 ns
  if (!timer || !SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
    WaitForSingleObject(wake, DWORD((left + 999'999) / 1'000'000));
    return;
  }
  const HANDLE both[] = {wake, timer};
  WaitForMultipleObjects(2, both, FALSE, INFINITE);
}

void RealTime::wake() {
  if (wake_ != 0 && wake_ != -1) SetEvent(reinterpret_cast<HANDLE>(wake_));
}
