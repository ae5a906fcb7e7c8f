// Readings of the song position: each one is a poll of the machine, then a look at what is
// heard now (or at the script that stands in for the song in tests). Each change that the show
// reads goes to the rows log.
#include "music/song_position.h"

#include <utility>

#include "music/rows_log.h"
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

namespace {

SongPosition lastRead{0xFFFF, 0xFFFF};
int64_t lastReadNs = 0;

SongPosition readSongPosition() {
  pollMachineUntil(positionScript ? 0 : nextSongChangeNs());
  const SongPosition p = peekSongPosition();
  const int64_t now = clockNanoseconds();
  // The frames heard are asked for only when a line is written: asking is not without effect (it
  // is where an output that has gone is noticed).
  if ((p.order != lastRead.order || p.row != lastRead.row) && songRowsLogged()) {
    logSongReading(now, p, lastReadNs, positionScript ? 0 : soundFramesHeard());
  }
  lastRead = p;
  lastReadNs = now;
  return p;
}

}  // namespace

void setSongPositionScript(std::function<SongPosition(int64_t machineNs)> script) {
  positionScript = std::move(script);
}

SongOrderReading::operator uint16_t() const { return readSongPosition().order; }

SongRowReading::operator uint16_t() const { return readSongPosition().row; }

void waitForOrder(uint16_t n) {
  while (songOrder < n) {
    // The readings before the next change would give what this one gave: passed over, the last
    // of them counts as the last reading.
    if (!positionScript && skipPollsBefore(nextSongChangeNs())) lastReadNs = clockNanoseconds();
  }
}
