// The MORVANE_ROWS log of the song position the show reads, with the start and stop of each song,
// so that a run's readings can be set beside a recording of what was heard.
#pragma once

#include <cstdint>

#include "music/song_position_value.h"

// Whether the log is kept. The first call opens the file; asking first lets a reader spare the
// work of a line that would not be written.
bool songRowsLogged();
// The show read `position` at machine time `ns`, another position than at its reading before, at
// `previousNs`; `framesHeard` is the sound heard by then.
void logSongReading(int64_t ns, SongPosition position, int64_t previousNs, uint64_t framesHeard);
// A song has started (its first frame is played from now on) or stopped.
void logSongStart();
void logSongStop();
