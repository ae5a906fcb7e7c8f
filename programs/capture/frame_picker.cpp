// Frame choice by scan-out time (see frame_picker.h).
#include "programs/capture/frame_picker.h"

#include <algorithm>
#include <limits>

namespace {
constexpr int64_t second = 1'000'000'000;
}

FramePicker::FramePicker(int fps, int64_t fromNs, int64_t toNs, VideoSink& sink, std::function<void()> stop,
                         FlashLimiter* limiter)
    : fps_(fps),
      toNs_(toNs < 0 ? std::numeric_limits<int64_t>::max() : toNs),
      firstRefresh_(uint64_t((__int128(fromNs) * 70 + second - 1) / second)),
      sink_(sink),
      stop_(std::move(stop)),
      limiter_(limiter) {}

bool FramePicker::frameBefore(uint64_t j, int64_t ns) const {
  return __int128(frameTime(j)) * second < __int128(ns) * 70 * fps_;
}

void FramePicker::emit() {
  const uint8_t* pixels = current_.pixels.data();
  if (limiter_) {
    scanoutToRgb(current_, input_);
    limited_ = limiter_->next(input_);
  }
  if (!sink_.frame(pixels, current_.palette, limiter_ ? &limited_ : nullptr)) {
    failed_ = true;
    end();
    return;
  }
  ++next_;
}

void FramePicker::end() { done_ = true; }

void FramePicker::onScanout(const Scanout& scanout) {
  while (!done_ && frameTime(next_) < refreshTime(scanout.refresh)) {
    if (!frameBefore(next_, toNs_)) {
      end();
      break;
    }
    emit();
  }
  if (!done_ && !frameBefore(next_, toNs_)) end();
  if (!done_) current_ = scanout;
  // The show is stopped two refreshes after the span: the sound output plays its samples a
  // fraction of a sample after their place in the stream, so the span's last ones are then out.
  if (done_ && !stopped_ && (failed_ || scanout.timeNs - 2 * second / 70 >= toNs_)) {
    stopped_ = true;
    stop_();
  }
}

void FramePicker::finish(int64_t endNs, const Scanout& last) {
  if (done_) return;
  const int64_t limit = std::min(endNs, toNs_);
  // Frames before the next refresh still show the newest one; later ones what is on screen now.
  const uint64_t nextRefresh = current_.refresh + 1;
  while (!done_ && frameBefore(next_, limit)) {
    if (frameTime(next_) >= refreshTime(nextRefresh)) {
      current_ = last;
      if (!last.graphics) {
        current_.pixels.fill(0);
        current_.palette.fill(0);
      }
    }
    emit();
  }
  done_ = true;
}

int64_t FramePicker::startNs() const { return int64_t(firstRefresh_ * second / 70); }

uint64_t FramePicker::firstSample(int rate) const { return uint64_t((__int128(firstRefresh_) * rate + 69) / 70); }

uint64_t FramePicker::sampleCount(int rate) const {
  const __int128 units = __int128(70) * fps_;
  const uint64_t endSample = uint64_t((__int128(frameTime(next_)) * rate + units - 1) / units);
  return endSample - firstSample(rate);
}
