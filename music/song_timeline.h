// Where each row starts in the stream of mixed sound frames, so that the position can be given
// for the frame being heard rather than the one being mixed. Once the song has played to its end
// (or cannot go on) the position keeps counting on past the order it ended in, in orders of at
// least 64 rows at the song's last row duration, while the music itself starts again at its
// restart position. Whatever the song does, the position moves on with time.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>

#include "music/song_position_value.h"

class SongTimeline {
 public:
  // Rows of the orders counted on past the end: at least this many.
  static constexpr int countedRows = 64;

  // Forget everything: the position is (0, 0) until the first row starts. Until a row has
  // played, a row counted on past the end lasts `defaultRowFrames`.
  void reset(uint64_t defaultRowFrames = 1);
  // A row starts at `frame` of the mixed stream; `rowFrames` is its nominal duration (ticks per
  // row at the current tempo). Rows after the end are ignored.
  void rowStarted(uint64_t frame, int order, int row, int patternRows, uint64_t rowFrames);
  // The song ended at `frame` (played to its end, stopped or unable to go on): from there the
  // position counts on. Only the first call counts.
  void songEnded(uint64_t frame);
  bool ended();
  // The position once `framesHeard` frames of the stream have been heard: a row counts from
  // its first frame on. Ask with counts that never go down.
  SongPosition at(uint64_t framesHeard);
  // The first frame count at which at() can give another position than at(framesHeard), or 0
  // when it is not known yet (the row after has not been mixed).
  uint64_t nextChange(uint64_t framesHeard);

 private:
  struct RowStart {
    uint64_t frame;
    SongPosition position;
  };
  SongPosition countedPosition(uint64_t framesHeard) const;

  std::mutex mutex_;
  std::deque<RowStart> rows_;
  SongPosition current_;
  int lastOrder_ = -1, lastPatternRows_ = 1;
  uint64_t lastRowFrames_ = 1;
  bool ended_ = false;
  uint64_t endFrame_ = 0;
  int endOrder_ = -1;
  uint64_t endRows_ = countedRows, endRowFrames_ = 1;
};
