// The two readings of flashes that reduced flashing answers to, side by side: pixel by pixel in
// fields a third of the screen each way (flash_meter.h), and the whole picture's mean
// (average_meter.h). Each has its own count per second (flash_count.h); a second is over the
// limits when either reading's is.
#pragma once

#include <cstdint>

#include "flashing/average_meter.h"
#include "flashing/flash_count.h"
#include "flashing/flash_meter.h"
#include "flashing/rgb_picture.h"

// What one picture makes in each reading.
struct ReadingTransitions {
  LargeTransitions fields, whole;
};

class FlashReadings {
 public:
  // `perSecond`: pictures a second (70, one a refresh, or a video's frame rate).
  explicit FlashReadings(int perSecond = refreshesPerSecond)
      : whole_(perSecond), fieldCount_(perSecond), wholeCount_(perSecond) {}

  // As the meters: measure() holds the picture's state aside; add() keeps the picture measured
  // last and counts what it made, as the next picture of the sequence.
  ReadingTransitions measure(const RgbPicture& picture);
  void add(const ReadingTransitions& made);

  const FlashCount& fields() const { return fieldCount_; }
  const FlashCount& whole() const { return wholeCount_; }
  int perSecond() const { return fieldCount_.perSecond(); }
  uint64_t refreshes() const { return fieldCount_.refreshes(); }
  // The second that ends with the newest picture, by the reading that finds more.
  int flashesInSecond() const;
  int redFlashesInSecond() const;
  bool overLimits() const { return fieldCount_.overLimits() || wholeCount_.overLimits(); }

 private:
  FlashMeter fields_;
  AverageMeter whole_;
  FlashCount fieldCount_, wholeCount_;
};
