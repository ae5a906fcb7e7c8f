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
  void onScanout(const Scanout& scanout) override;
  void onVideoMode(bool graphics) override;
  // Copies the newest picture if there is one that was not taken yet; with reduced flashing also
  // what the limiter shows of it.
  bool take(Scanout& out, RgbPicture& shown);
  bool viewer() const override { return true; }
  bool graphics() const { return graphics_.load(); }
  // New pictures replaced before the presenting thread took them.
  uint64_t dropped() const { return dropped_.load(std::memory_order_relaxed); }
  // Ends the presenting thread's wait for events.
  void wake();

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
