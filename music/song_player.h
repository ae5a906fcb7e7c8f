// What the song position needs from the player: whether a song plays and where it is heard.
#pragma once

#include "music/song_position.h"

bool songPlaying();
SongPosition heardSongPosition();
