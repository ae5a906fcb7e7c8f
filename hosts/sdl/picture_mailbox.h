// The picture the window shows, handed from the show's thread to the window's: the newest
// scanned-out picture that differs from the one before, and, with reduced flashing, what the flash
// limiter makes of it (the limiter sees every refresh, on the show's thread). The window's thread
// is woken by an SDL event when there is a new one; most refreshes scan out the picture of the one
// before, and those wake nobody.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "flashing/flash_limiter.h"
#include "flashing/rgb_picture.h"
#include "platform/host.h"

class PictureMailbox final : public ScanoutObserver {
 public:
  // `limiter`: reduced flashing, which sees every refresh; null for the show's own pictures.
  PictureMailbox(Uint32 wakeEvent, FlashLimiter* limiter) : wakeEvent_(wakeEvent), limiter_(limiter) {}
  void onScanout(const Scanout& scanout) override {
    const RgbPicture* limited = nullptr;
    if (limiter_) {
      scanoutToRgb(scanout, input_);
      limited = &limiter_->next(input_);
    }
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (scanout.graphics == picture_.graphics && scanout.pixels == picture_.pixels &&
          scanout.palette == picture_.palette && (!limited || *limited == shown_)) {
        return;
      }
      if (limited) shown_ = *limited;
      picture_.pixels = scanout.pixels;
      picture_.palette = scanout.palette;
      picture_.graphics = scanout.graphics;
      picture_.refresh = scanout.refresh;
      picture_.timeNs = scanout.timeNs;
      if (fresh_) {
        // The presenting thread is woken already, but did not take the picture before this one.
        dropped_.fetch_add(1, std::memory_order_relaxed);
        return;
      }
      fresh_ = true;
    }
    wake();
  }
  void onVideoMode(bool graphics) override {
    graphics_.store(graphics);
    wake();
  }
  // Copies the newest picture if there is one that was not taken yet; with reduced flashing also
  // what the limiter shows of it.
  bool take(Scanout& out, RgbPicture& shown) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!fresh_) return false;
    if (limiter_) shown = shown_;
    out.pixels = picture_.pixels;
    out.palette = picture_.palette;
    out.graphics = picture_.graphics;
    out.refresh = picture_.refresh;
    out.timeNs = picture_.timeNs;
    fresh_ = false;
    return true;
  }
  bool viewer() const override { return true; }
  bool graphics() const { return graphics_.load(); }
  // New pictures replaced before the presenting thread took them.
  uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }
  // Ends the presenting thread's wait for events.
  void wake() {
    if (wakeEvent_ == Uint32(-1)) return;
    SDL_Event e{};
    e.type = wakeEvent_;
    SDL_PushEvent(&e);
  }

 private:
  const Uint32 wakeEvent_;
  FlashLimiter* const limiter_;
  RgbPicture input_{};  // the show thread's own
  std::mutex mutex_;
  Scanout picture_;
  RgbPicture shown_{};
  bool fresh_ = false;
  std::atomic<bool> graphics_{false};
  std::atomic<uint64_t> dropped_{0};
};
