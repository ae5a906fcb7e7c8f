// MORVANE_ROWS=FILE: every change of the position that the show reads, as "<ns> <order> <row>
// <ns of the reading before> <frames heard>" in machine time, and "start <ns>" and "stop <ns>
// <late frames>" where a song starts and stops (late frames: silence the device played so far
// because the song was mixed too late). The first line, "epoch <ns>", gives the host's monotonic clock at
// machine time 0, so that the readings can be set beside a recording of what was heard.
// The file is written aside and put in place when the run ends, as the trace is; one that cannot
// be written is said in one line and the run fails. Each line is flushed as it is written, so the
// readings so far can be followed in the file written aside (the page does).
#include "music/rows_log.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "outputs/output_file.h"
#include "outputs/run_outputs.h"
#include "platform/machine.h"

namespace {

OutputFile rowsFile;
std::string rowsPath;
bool rowsOpened = false;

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
  if (!rowsFile.write(line, size) || !rowsFile.flush()) rowsFailed(rowsFile.failureReason());
}

}  // namespace

bool songRowsLogged() {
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

void logSongReading(int64_t ns, SongPosition position, int64_t previousNs, uint64_t framesHeard) {
  if (songRowsLogged()) {
    putRowsLine("%lld %u %u %lld %llu\n", (long long)ns, unsigned(position.order), unsigned(position.row),
                (long long)previousNs, (unsigned long long)framesHeard);
  }
}

void logSongStart() {
  if (songRowsLogged()) putRowsLine("start %lld\n", (long long)clockNanoseconds());
}

void logSongStop() {
  if (songRowsLogged()) {
    putRowsLine("stop %lld %llu\n", (long long)clockNanoseconds(), (unsigned long long)soundLateFrames());
  }
}
