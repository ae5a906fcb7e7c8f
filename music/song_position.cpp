// Readings of the song position: each one is a poll of the machine, then a look at what is
// heard now (or at the script that stands in for the song in tests).
#include "music/song_position.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "music/song_player.h"
#include "outputs/output_file.h"
#include "outputs/run_outputs.h"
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
// The file is written aside and put in place when the run ends, as the trace is; one that cannot
// be written is said in one line and the run fails. Each line is flushed as it is written, so the
// readings so far can be followed in the file written aside (the page does).
OutputFile rowsFile;
std::string rowsPath;
bool rowsOpened = false;
SongPosition lastRead{0xFFFF, 0xFFFF};
int64_t lastReadNs = 0;

void rowsFailed(const std::string& reason) {
  rowsFile.discard();
  reportOutputFailure("cannot write the song readings file " + rowsPath + ": " + reason);
}

void completeRows() {
  std::string reason;
  if (rowsFile.isOpen() && !rowsFile.commit(reason)) rowsFailed(reason);
}

void putRowsLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void putRowsLine(const char* format, ...) {
  char line[160];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  const size_t size = size_t(n < 0 ? 0 : n < int(sizeof line) ? n : int(sizeof line) - 1);
  if (!rowsFile.write(line, size) || !rowsFile.flush()) rowsFailed(std::strerror(rowsFile.failure()));
}

// Whether the readings are logged; the file is opened at the first of them.
bool rowsLog() {
  if (!rowsOpened) {
    rowsOpened = true;
    if (const char* path = std::getenv("MORVANE_ROWS"); path && *path) {
      rowsPath = path;
      std::string reason;
      if (!rowsFile.open(rowsPath, reason)) {
        reportOutputFailure("cannot write the song readings file " + rowsPath + ": " + reason);
        return false;
      }
      completeAtRunEnd(completeRows);
      const int64_t monotonicNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                      std::chrono::steady_clock::now().time_since_epoch())
                                      .count();
      putRowsLine("epoch %lld\n", (long long)(monotonicNs - clockNanoseconds()));
    }
  }
  return rowsFile.isOpen();
}

SongPosition readSongPosition() {
  pollMachineUntil(positionScript ? 0 : nextSongChangeNs());
  const SongPosition p = peekSongPosition();
  const int64_t now = clockNanoseconds();
  if ((p.order != lastRead.order || p.row != lastRead.row) && rowsLog()) {
    putRowsLine("%lld %u %u %lld %llu\n", (long long)now, unsigned(p.order), unsigned(p.row), (long long)lastReadNs,
                (unsigned long long)(positionScript ? 0 : soundFramesHeard()));
  }
  lastRead = p;
  lastReadNs = now;
  return p;
}

}  // namespace

void noteSongStart() {
  if (rowsLog()) putRowsLine("start %lld\n", (long long)clockNanoseconds());
}

void noteSongStop() {
  if (rowsLog()) putRowsLine("stop %lld %llu\n", (long long)clockNanoseconds(), (unsigned long long)soundLateFrames());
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
