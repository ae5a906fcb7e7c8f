// Terminal progress bar of the capture (see progress.h).
#include "programs/capture/progress.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {
// Rounds to the nearest second before splitting, so 59.6 s shows as "1:00"; minutes are not
// wrapped into hours.
std::string clock(double seconds) {
  const int s = int(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d", s / 60, s % 60);
  return text;
}
}  // namespace

// Drawing is enabled only when standard error is a terminal; lastDraw_ starts at the clock's
// epoch, so the first update always draws.
Progress::Progress() : enabled_(isatty(STDERR_FILENO) != 0), start_(std::chrono::steady_clock::now()) {}

void Progress::update(int64_t doneNs) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  // Throttles redraws to one per 200 ms of real time.
  if (now - lastDraw_ < std::chrono::milliseconds(200)) return;
  lastDraw_ = now;
  draw(doneNs);
}

// Draws without the throttle so the final figures always appear.
void Progress::finish(int64_t doneNs) {
  if (!enabled_) return;
  draw(doneNs);
  std::fputc('\n', stderr);
}

void Progress::draw(int64_t doneNs) {
  const double done = double(std::max<int64_t>(doneNs, 0)) / 1e9;
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  const double speed = elapsed > 0 ? done / elapsed : 0;
  constexpr int width = 30;
  std::string bar, total = "?", left = "?";
  if (totalNs_ > 0) {
    const double all = double(totalNs_) / 1e9;
    const double part = std::min(1.0, done / all);
    // The fraction is capped at 1 so the bar never exceeds its width; at half done it is 15 '#'
    // padded with '-' to 30.
    bar.assign(size_t(part * width), '#');
    total = clock(all);
    if (speed > 0) left = clock(std::max(0.0, (all - done) / speed));
  }
  bar.resize(width, '-');
  // '\r' overwrites the same line; the trailing spaces blank what is left of a longer previous
  // line.
  std::fprintf(stderr, "\r[%s] %s / %s  %.1fx  left %s   ", bar.c_str(), clock(done).c_str(), total.c_str(), speed,
               left.c_str());
  std::fflush(stderr);
}
