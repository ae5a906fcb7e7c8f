// The window's picture mailbox (see picture_mailbox.h).
#include "hosts/sdl/picture_mailbox.h"

void PictureMailbox::onScanout(const Scanout& scanout) {
  const RgbPicture* limited = nullptr;
  // The limiter runs on every scanout, before the lock and before the unchanged-picture check,
  // because it must see every refresh; `input_` belongs to the show thread alone, so it needs no
  // lock.
  if (limiter_) {
    scanoutToRgb(scanout, input_);
    limited = &limiter_->next(input_);
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // A scanout that matches the stored one in mode, pixels and palette (and, with a limiter, in
    // the limited picture) changes nothing on screen and wakes nobody; refresh and time are not
    // compared.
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

void PictureMailbox::onVideoMode(bool graphics) {
  graphics_.store(graphics);
  wake();
}

bool PictureMailbox::take(Scanout& out, RgbPicture& shown) {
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

void PictureMailbox::wake() {
  // Uint32(-1) is SDL_RegisterEvents' failure value; with it no event is pushed, and the window's
  // thread is not woken.
  if (wakeEvent_ == Uint32(-1)) return;
  SDL_Event e{};
  e.type = wakeEvent_;
  SDL_PushEvent(&e);
}
