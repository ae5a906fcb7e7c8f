// Chooses the video's frames from the refreshes of the virtual VGA by scan-out time. Frame j of
// the video is shown at time start + j / fps and holds the newest refresh scanned out at or
// before that moment (at 70 fps: refresh start + j exactly); nothing is blended. The video starts
// at the first refresh at or after --from and ends before --to or at the end of the show. With
// reduced flashing each frame is what the flash limiter makes of it, frame after frame.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "flashing/flash_limiter.h"
#include "platform/host.h"
#include "programs/capture/video_sinks.h"

class FramePicker final : public ScanoutObserver {
 public:
  // `stop` is called once, shortly after the span is complete or at once when the sink failed.
  // `limiter`: reduced flashing, which sees every frame of the video (made for its frame rate),
  // so that the video itself holds no second over the limits; null for the show's own pictures.
  FramePicker(int fps, int64_t fromNs, int64_t toNs, VideoSink& sink, std::function<void()> stop,
              FlashLimiter* limiter = nullptr);

  void onScanout(const Scanout& scanout) override;
  // The show ended at machine time `endNs` with `last` on the screen (display memory through the
  // DAC, or nothing in text mode): the frames up to then are written.
  void finish(int64_t endNs, const Scanout& last);

  uint64_t frames() const { return next_; }
  bool failed() const { return failed_; }
  // Machine time of the first frame, and the span of sound samples (at `rate`) the frames cover.
  int64_t startNs() const;
  uint64_t firstSample(int rate) const;
  uint64_t sampleCount(int rate) const;

 private:
  // Frame j's time and refresh r's time in units of 1 / (70 * fps) seconds.
  int64_t frameTime(uint64_t j) const { return int64_t(firstRefresh_) * fps_ + int64_t(j) * 70; }
  int64_t refreshTime(uint64_t r) const { return int64_t(r) * fps_; }
  bool frameBefore(uint64_t j, int64_t ns) const;
  void emit();
  void end();

  int fps_;
  int64_t toNs_;
  uint64_t firstRefresh_;
  VideoSink& sink_;
  std::function<void()> stop_;
  Scanout current_;  // the newest refresh; refresh 0 (time 0, text mode) shows nothing
  FlashLimiter* limiter_;
  RgbPicture input_{}, limited_{};  // with reduced flashing: what it shows of current_
  uint64_t next_ = 0;
  bool done_ = false;     // every frame of the span is written (or writing failed)
  bool stopped_ = false;  // the show was asked to stop
  bool failed_ = false;
};
