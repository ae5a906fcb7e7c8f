// Readings of the song position: each one is a poll of the machine, then a look at what is
// heard now (or at the script that stands in for the song in tests).
#include "music/song_position.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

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

// MORVANE_ROWS=FILE: every change of the position that the show reads, as "<ns> <order> <row>
// <ns of the reading before> <frames heard>" in machine time, and "start <ns>" and "stop <ns>
// <late frames>" where a song starts and stops (late frames: silence the device played so far
// because the song was mixed too late). The first line, "epoch <ns>", gives the host's monotonic clock at
// machine time 0, so that the readings can be set beside a recording of what was heard.
std::FILE* rowsFile = nullptr;
bool rowsOpened = false;
SongPosition lastRead{0xFFFF, 0xFFFF};
int64_t lastReadNs = 0;

std::FILE* rowsLog() {
  if (!rowsOpened) {
    rowsOpened = true;
    if (const char* path = std::getenv("MORVANE_ROWS"); path && *path) {
      rowsFile = std::fopen(path, "w");
      if (rowsFile) {
        const int64_t monotonicNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                        std::chrono::steady_clock::now().time_since_epoch())
                                        .count();
        std::fprintf(rowsFile, "epoch %lld\n", (long long)(monotonicNs - clockNanoseconds()));
      }
    }
  }
  return rowsFile;
}

SongPosition readSongPosition() {
  pollMachineUntil(positionScript ? 0 : nextSongChangeNs());
  const SongPosition p = peekSongPosition();
  const int64_t now = clockNanoseconds();
  if (std::FILE* log = rowsLog(); log && (p.order != lastRead.order || p.row != lastRead.row)) {
    std::fprintf(log, "%lld %u %u %lld %llu\n", (long long)now, unsigned(p.order), unsigned(p.row), (long long)lastReadNs,
                 (unsigned long long)(positionScript ? 0 : soundFramesHeard()));
    std::fflush(log);
  }
  lastRead = p;
  lastReadNs = now;
  return p;
}

}  // namespace

void noteSongStart() {
  if (std::FILE* log = rowsLog()) {
    std::fprintf(log, "start %lld\n", (long long)clockNanoseconds());
    std::fflush(log);
  }
}

void noteSongStop() {
  if (std::FILE* log = rowsLog()) {
    std::fprintf(log, "stop %lld %llu\n", (long long)clockNanoseconds(), (unsigned long long)soundLateFrames());
    std::fflush(log);
  }
}

void setSongPositionScript(std::function<SongPosition(int64_t machineNs)> script) {
  positionScript = std::move(script);
}

SongOrderReading::operator uint16_t() const { return readSongPosition().order; }

SongRowReading::operator uint16_t() const { return readSongPosition().row; }

void waitForOrder(uint16_t n) {
  while (songOrder < n) {
  }
}
