// The song position that every part reads: `songOrder` is the index in the order list of the
// pattern being heard, `songRow` one more than the index of the row being heard (0 only before
// the first row). Each reading polls the kit afresh.
#pragma once

#include <cstdint>
#include <functional>

#include "music/song_position_value.h"

struct SongOrderReading {
  operator uint16_t() const;
};
struct SongRowReading {
  operator uint16_t() const;
};

extern const SongOrderReading songOrder;
extern const SongRowReading songRow;

// Loops while songOrder is below n. Does not look at the keyboard.
void waitForOrder(uint16_t n);

// The position as heard now, without polling (for the trace).
SongPosition peekSongPosition();

// Replaces the playing song's position by a script of machine time (tests drive parts with it).
// An empty function returns to the song.
void setSongPositionScript(std::function<SongPosition(int64_t machineNs)> script);
