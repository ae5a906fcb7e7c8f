// What a live run sounded like against the same show in virtual time: each song is found in the
// recording, compared frame by frame (the silence of a dropout shifts what follows, and is
// counted), and every change of the song position that the show read while it was waiting on
// the song is set beside the moment that row was heard at the sink.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "programs/live_sound/live_run.h"

namespace live {

struct Dropout {
  int song;
  uint64_t streamFrame;  // where in the song
  double ms;             // silence inserted
};

struct RowError {
  int song;
  std::string part;  // the part the show was in
  int order, row;
  double seenS;    // show time of the reading
  double errorMs;  // read minus heard: positive when the show saw the row after it was heard
};

// The song position's own error: the frames the show took as heard when it read a new row,
// against the frames the sink was playing at that moment.
struct Estimate {
  int song;
  std::string part;
  double seenS;
  double errorMs;  // positive: the show took more as heard than was
};

// The show's MORVANE_ROWS log.
struct RowsLog {
  int64_t epoch = 0;                   // host monotonic ns at machine time 0
  std::vector<int64_t> starts, stops;  // machine ns of each song's start and stop
  struct Change {
    int64_t ns, previousNs;
    int order, row;
    uint64_t heard;  // frames of the song heard, by the show's estimate
  };
  std::vector<std::vector<Change>> changes;  // per song
  uint64_t lateFrames = 0;                   // silence the device played because the mixing was late
};
RowsLog parseRows(const std::string& text);

// The parts the show entered, from its MORVANE_TRACE file.
struct PartEntry {
  int64_t ns;  // machine time
  std::string part;
};
std::vector<PartEntry> parseTrace(const std::string& text);

struct Report {
  int songsStarted = 0, songsFound = 0;
  double lostMs = 0;  // sound the sink dropped (frames of the song never heard)
  uint64_t comparedFrames = 0, matchedFrames = 0;
  std::vector<Dropout> dropouts;
  std::vector<RowError> rows;
  std::vector<Estimate> estimates;
  std::vector<double> driftMsPerMinute;  // per song: how the estimate's error moves over time
  uint64_t soundBefore = 0;              // compareFrom: frames of sound in the recording before the start's
  double matchedShare() const { return comparedFrames ? double(matchedFrames) / double(comparedFrames) : 0; }
};

// `songFiles`: the songs in the order the show starts them (intro.xm, main.xm).
Report compare(const Run& live, const VirtualRun& reference, const std::vector<std::string>& songFiles);

// A live run that started at `fromNs` of the show (MORVANE_START) against the whole virtual run:
// the sound from that moment on is found in the recording and compared frame by frame, through
// dropouts, up to where the recording no longer holds it (the show ended). Only the sound.
Report compareFrom(const Run& live, const VirtualRun& reference, int64_t fromNs);

// The q-th fraction (0..1) of `values`, nearest rank; 0 for none.
double percentile(std::vector<double> values, double q);

}  // namespace live
