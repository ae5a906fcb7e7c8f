// Where each row starts in the stream of mixed sound frames, so that the position can be given
// for the frame being heard rather than the one being mixed. Once the song has played to its
// end the position keeps counting on past its last order, as if patterns as long as its last
// one followed, while the music itself starts again at its restart position.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

#include "music/song_position.h"

class SongTimeline {
 public:
  // Forget everything: the position is (0, 0) until the first row starts.
  void reset();
  // A row starts at `frame` of the mixed stream. `looped` is true from the first row that the
  // mixer plays again after the song's end.
  void rowStarted(uint64_t frame, int order, int row, int patternRows, bool looped);
  // The position once `framesHeard` frames of the stream have been heard: a row counts from
  // its first frame on. Ask with counts that never go down.
  SongPosition at(uint64_t framesHeard);

 private:
  struct RowStart {
    uint64_t frame;
    SongPosition position;
  };
  std::mutex mutex_;
  std::deque<RowStart> rows_;
  SongPosition current_;
  bool pastEnd_ = false;
  int lastOrder_ = 0, lastPatternRows_ = 1, previousOrder_ = 0, previousPatternRows_ = 1;
  uint64_t rowsPastEnd_ = 0;
};
