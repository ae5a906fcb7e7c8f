// Readings of the song position: each one is a poll of the machine, then a look at what is
// heard now (or at the script that stands in for the song in tests).
#include "music/song_position.h"

#include "music/song_player.h"
#include "platform/machine.h"

const SongOrderReading songOrder;
const SongRowReading songRow;

namespace {
std::function<SongPosition(int64_t)> positionScript;
SongPosition lastHeard;
}  // namespace

SongPosition peekSongPosition() {
  if (positionScript) return positionScript(clockNanoseconds());
  // Between songs the position stays where the last one stopped.
  if (songPlaying()) lastHeard = heardSongPosition();
  return lastHeard;
}

void setSongPositionScript(std::function<SongPosition(int64_t machineNs)> script) {
  positionScript = std::move(script);
}

SongOrderReading::operator uint16_t() const {
  pollMachine();
  return peekSongPosition().order;
}

SongRowReading::operator uint16_t() const {
  pollMachine();
  return peekSongPosition().row;
}

void waitForOrder(uint16_t n) {
  while (songOrder < n) {
  }
}
