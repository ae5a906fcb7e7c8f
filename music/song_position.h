// The song position that every part reads: `songOrder` is the index in the order list of the
// pattern being heard, `songRow` one more than the index of the row being heard (0 only before
// the first row). Each reading polls the kit afresh.
#pragma once

#include <cstdint>
#include <functional>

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

struct SongPosition {
  uint16_t order = 0;
  uint16_t row = 0;  // pattern row + 1; 0 before the first row
};

// The position as heard now, without polling (for the trace).
SongPosition peekSongPosition();

// A song has started (its first frame is played from now on) or stopped: for the MORVANE_ROWS log.
void noteSongStart();
void noteSongStop();

// Replaces the playing song's position by a script of machine time (tests drive parts with it).
// An empty function returns to the song.
void setSongPositionScript(std::function<SongPosition(int64_t machineNs)> script);
