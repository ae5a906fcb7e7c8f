// What the page shows and checks of the scan-out: the newest picture as RGBA for the canvas
// (with reduced flashing, what the flash limiter makes of every refresh), the display mode
// (picture or console), and checksums of the pictures at chosen times.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "flashing/flash_limiter.h"
#include "flashing/rgb_picture.h"
#include "platform/host.h"

// Keeps the newest picture as 320x200 RGBA. The page paints it at its next animation frame
// when the generation has changed; refreshes that show the same picture change nothing. Each new
// picture is also announced as it is made, as its indexed pixels and 8-bit palette (null with
// reduced flashing, whose pictures are RGB): a show in a worker sends it to the page that way.
class WebScreen final : public ScanoutObserver {
 public:
  // `limiter`: reduced flashing; null for the show's own pictures.
  explicit WebScreen(FlashLimiter* limiter = nullptr);
  void onScanout(const Scanout& scanout) override;
  void onVideoMode(bool graphics) override;
  bool viewer() const override { return true; }

 private:
  std::array<uint8_t, 64000> pixels_{};
  std::array<uint8_t, 768> palette_{};
  std::array<uint8_t, 768> palette8_{};  // palette_ as 8-bit RGB
  bool have_ = false;
  FlashLimiter* limiter_;
  RgbPicture input_{}, shown_{};
  std::vector<uint8_t> rgba_;
  uint32_t generation_ = 0;
};

// The picture of the first refresh at or after each time, as "320x200:<FNV-1a of the 8-bit
// RGB bytes>", the form the whole-show check uses for its frame files.
std::string pictureChecksum(const Scanout& scanout);

class FrameSums final : public ScanoutObserver {
 public:
  explicit FrameSums(std::vector<uint32_t> timesMs);
  void onScanout(const Scanout& scanout) override;

 private:
  std::vector<uint32_t> times_;  // ascending
  size_t next_ = 0;
};
