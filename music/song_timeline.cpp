// The row timeline of the song being played.
#include "music/song_timeline.h"

void SongTimeline::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  rows_.clear();
  current_ = SongPosition{};
  pastEnd_ = false;
  rowsPastEnd_ = 0;
  lastOrder_ = previousOrder_ = 0;
  lastPatternRows_ = previousPatternRows_ = 1;
}

void SongTimeline::rowStarted(uint64_t frame, int order, int row, int patternRows, bool looped) {
  std::lock_guard<std::mutex> lock(mutex_);
  SongPosition p;
  if (looped && !pastEnd_) {
    // The order that was playing when the song ended is the last one; counting goes on from it.
    pastEnd_ = true;
    lastOrder_ = previousOrder_;
    lastPatternRows_ = previousPatternRows_ > 0 ? previousPatternRows_ : 1;
  }
  if (pastEnd_) {
    const uint64_t k = rowsPastEnd_++;
    const uint64_t o = uint64_t(lastOrder_) + 1 + k / uint64_t(lastPatternRows_);
    p.order = uint16_t(o);
    p.row = uint16_t(k % uint64_t(lastPatternRows_) + 1);
  } else {
    p.order = uint16_t(order);
    p.row = uint16_t(row + 1);
    previousOrder_ = order;
    previousPatternRows_ = patternRows;
  }
  rows_.push_back(RowStart{frame, p});
}

SongPosition SongTimeline::at(uint64_t framesHeard) {
  std::lock_guard<std::mutex> lock(mutex_);
  while (!rows_.empty() && rows_.front().frame < framesHeard) {
    current_ = rows_.front().position;
    rows_.pop_front();
  }
  return current_;
}
