// Watches a run's refreshes and counts their flashes per second: as the show draws them, and as a
// viewer with reduced flashing sees them (through the flash limiter).
#pragma once

#include "flashing/flash_limiter.h"
#include "flashing/flash_readings.h"
#include "flashing/flash_record.h"
#include "flashing/rgb_picture.h"
#include "platform/host.h"

// Measures one sequence of pictures.
class FlashAnalysis {
 public:
  explicit FlashAnalysis(int perSecond = refreshesPerSecond) : readings_(perSecond) {}
  void add(const RgbPicture& picture) {
    readings_.add(readings_.measure(picture));
    record_.add(readings_);
  }
  const FlashRecord& record() const { return record_; }

 private:
  FlashReadings readings_;
  FlashRecord record_;
};

class FlashWatch final : public ScanoutObserver {
 public:
  explicit FlashWatch(bool full = true, bool reduced = true) : full_(full), reduced_(reduced) {}
  void onScanout(const Scanout& scanout) override {
    scanoutToRgb(scanout, picture_);
    if (full_) fullRun_.add(picture_);
    if (reduced_) reducedRun_.add(limiter_.next(picture_));
  }
  const FlashRecord& full() const { return fullRun_.record(); }
  const FlashRecord& reduced() const { return reducedRun_.record(); }
  const FlashLimiter& limiter() const { return limiter_; }

 private:
  bool full_, reduced_;
  RgbPicture picture_{};
  FlashAnalysis fullRun_, reducedRun_;
  FlashLimiter limiter_;
};
