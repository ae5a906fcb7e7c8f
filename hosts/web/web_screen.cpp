// The scan-out for the page: RGBA for the canvas, the display mode, frame checksums.
#include "hosts/web/web_screen.h"

#include <algorithm>
#include <cstdio>

#include "outputs/png_writer.h"

extern "C" {
void morvane_page_picture(const uint8_t* rgba, const uint32_t* generation);
void morvane_page_picture_made(const uint8_t* pixels, const uint8_t* palette);
void morvane_page_video_mode(int graphics);
void morvane_page_frame_sum(uint32_t ms, const char* text);
}

// The page gets the buffer's and the counter's addresses once and reads them later, so rgba_ is
// never resized.
WebScreen::WebScreen(FlashLimiter* limiter) : limiter_(limiter), rgba_(size_t(320) * 200 * 4, 0) {
  morvane_page_picture(rgba_.data(), &generation_);
}

void WebScreen::onScanout(const Scanout& s) {
  if (limiter_) {
    // Every refresh goes through the limiter, text mode (black) too: it counts the seconds.
    scanoutToRgb(s, input_);
    // The limiter sees every refresh, but only graphics pictures that differ from the last one
    // shown are copied.
    const RgbPicture& limited = limiter_->next(input_);
    if (!s.graphics || (have_ && limited == shown_)) return;
    shown_ = limited;
    have_ = true;
    for (size_t i = 0; i < size_t(picturePixels); ++i) {
      for (size_t c = 0; c < 3; ++c) rgba_[i * 4 + c] = shown_[i * 3 + c];
      rgba_[i * 4 + 3] = 0xFF;
    }
    ++generation_;
    // Null pointers, since limited pictures are RGB with no indexed form.
    morvane_page_picture_made(nullptr, nullptr);
    return;
  }
  if (!s.graphics) return;
  // The same pixels and palette as last time change nothing.
  if (have_ && s.pixels == pixels_ && s.palette == palette_) return;
  pixels_ = s.pixels;
  palette_ = s.palette;
  have_ = true;
  for (size_t i = 0; i < palette8_.size(); ++i) palette8_[i] = dacTo8Bit(s.palette[i]);
  uint32_t colours[256];
  for (size_t i = 0; i < 256; ++i) {
    // Little-endian RGBA as the canvas takes it.
    colours[i] = 0xFF000000u | uint32_t(dacTo8Bit(s.palette[i * 3 + 2])) << 16 |
                 uint32_t(dacTo8Bit(s.palette[i * 3 + 1])) << 8 | dacTo8Bit(s.palette[i * 3]);
  }
  auto* out = reinterpret_cast<uint32_t*>(rgba_.data());
  // Each pixel's index picks its packed colour; the page then gets the indices and the 8-bit
  // palette.
  for (size_t i = 0; i < s.pixels.size(); ++i) out[i] = colours[s.pixels[i]];
  ++generation_;
  morvane_page_picture_made(pixels_.data(), palette8_.data());
}

void WebScreen::onVideoMode(bool graphics) { morvane_page_video_mode(graphics ? 1 : 0); }

std::string pictureChecksum(const Scanout& s) {
  // FNV-1a over the 8-bit RGB of every pixel in order, three bytes a pixel.
  uint64_t h = 1469598103934665603ull;
  for (uint8_t p : s.pixels) {
    for (int c = 0; c < 3; ++c) h = (h ^ dacTo8Bit(s.palette[size_t(p) * 3 + size_t(c)])) * 1099511628211ull;
  }
  char text[40];
  // The hash is printed as 16 zero-padded hex digits after "320x200:".
  std::snprintf(text, sizeof text, "320x200:%016llx", static_cast<unsigned long long>(h));
  return text;
}

FrameSums::FrameSums(std::vector<uint32_t> timesMs) : times_(std::move(timesMs)) {
  // Sorted and without duplicates, so each time is sent once and in order: {500, 100, 500} becomes
  // {100, 500}.
  std::sort(times_.begin(), times_.end());
  times_.erase(std::unique(times_.begin(), times_.end()), times_.end());
}

void FrameSums::onScanout(const Scanout& s) {
  // One refresh answers every time it reaches. With times 100 and 200 ms and a first refresh at
  // 250 ms, both sums come from that picture.
  while (next_ < times_.size() && int64_t(times_[next_]) * 1'000'000 <= s.timeNs) {
    morvane_page_frame_sum(times_[next_], pictureChecksum(s).c_str());
    ++next_;
  }
}
