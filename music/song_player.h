// What the song position needs from the player: whether a song plays and where it is heard.
#pragma once

#include <cstdint>

#include "music/song_position_value.h"

bool songPlaying();
SongPosition heardSongPosition();
// The machine time at which the heard position can next change; 0 when it cannot be told.
int64_t nextSongChangeNs();
