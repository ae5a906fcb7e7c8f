// The row timeline of the song being played.
#include "music/song_timeline.h"

#include <algorithm>

void SongTimeline::reset(uint64_t defaultRowFrames) {
  std::lock_guard<std::mutex> lock(mutex_);
  rows_.clear();
  current_ = SongPosition{};
  lastOrder_ = -1;
  lastPatternRows_ = 1;
  lastRowFrames_ = std::max<uint64_t>(defaultRowFrames, 1);
  ended_ = false;
  endFrame_ = 0;
  endOrder_ = -1;
  endRows_ = countedRows;
  endRowFrames_ = lastRowFrames_;
}

void SongTimeline::rowStarted(uint64_t frame, int order, int row, int patternRows, uint64_t rowFrames) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (ended_) return;
  SongPosition p;
  p.order = uint16_t(order);
  p.row = uint16_t(row + 1);
  lastOrder_ = order;
  lastPatternRows_ = std::max(patternRows, 1);
  if (rowFrames > 0) lastRowFrames_ = rowFrames;
  rows_.push_back(RowStart{frame, p});
}

void SongTimeline::songEnded(uint64_t frame) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (ended_) return;
  ended_ = true;
  endFrame_ = frame;
  endOrder_ = lastOrder_;
  endRows_ = uint64_t(std::max(lastPatternRows_, countedRows));
  endRowFrames_ = lastRowFrames_;
}

bool SongTimeline::ended() {
  std::lock_guard<std::mutex> lock(mutex_);
  return ended_;
}

// Counted row k starts at endFrame_ + k * endRowFrames_. The order stops at the largest value a
// 16-bit order can hold instead of wrapping; at the shortest row a song can have (one tick at
// 255 BPM) that is more than eleven hours away.
SongPosition SongTimeline::countedPosition(uint64_t framesHeard) const {
  const uint64_t k = (framesHeard - endFrame_ - 1) / endRowFrames_;
  const uint64_t order = uint64_t(endOrder_ + 1) + k / endRows_;
  SongPosition p;
  p.order = uint16_t(std::min<uint64_t>(order, 0xFFFF));
  p.row = uint16_t(k % endRows_ + 1);
  return p;
}

SongPosition SongTimeline::at(uint64_t framesHeard) {
  std::lock_guard<std::mutex> lock(mutex_);
  while (!rows_.empty() && rows_.front().frame < framesHeard && (!ended_ || rows_.front().frame < endFrame_)) {
    current_ = rows_.front().position;
    rows_.pop_front();
  }
  if (ended_ && framesHeard > endFrame_) current_ = countedPosition(framesHeard);
  return current_;
}

uint64_t SongTimeline::nextChange(uint64_t framesHeard) {
  std::lock_guard<std::mutex> lock(mutex_);
  for (const RowStart& r : rows_) {
    if (ended_ && r.frame >= endFrame_) break;
    if (r.frame >= framesHeard) return r.frame + 1;
  }
  if (!ended_) return 0;
  if (framesHeard <= endFrame_) return endFrame_ + 1;
  const uint64_t k = (framesHeard - endFrame_ - 1) / endRowFrames_;
  return endFrame_ + (k + 1) * endRowFrames_ + 1;
}
