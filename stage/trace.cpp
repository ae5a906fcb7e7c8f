// Trace lines: "<ms> enter <part> <songOrder> <songRow>", "<ms> leave ...", "<ms> shutdown <code>".
// The file is written aside and put in place when the run ends (however it ends), so a trace
// that is there is whole; one that cannot be written is said in one line and the run fails.
#include "stage/trace.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "music/song_position.h"
#include "outputs/output_file.h"
#include "outputs/run_outputs.h"
#include "platform/machine.h"

namespace {
OutputFile traceFile;
std::string tracePath;

long long nowMs() { return (long long)(clockNanoseconds() / 1'000'000); }

void traceFailed(const std::string& reason) {
  traceFile.discard();
  reportOutputFailure("cannot write the trace file " + tracePath + ": " + reason);
}

void putLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
void putLine(const char* format, ...) {
  if (!traceFile.isOpen()) return;
  char line[256];
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  if (!traceFile.write(line, size_t(n < 0 ? 0 : n < int(sizeof line) ? n : int(sizeof line) - 1))) {
    traceFailed(traceFile.failureReason());
  }
}

void completeTrace() {
  std::string reason;
  if (traceFile.isOpen() && !traceFile.commit(reason)) traceFailed(reason);
}
}  // namespace

void openTrace() {
  const char* path = std::getenv("MORVANE_TRACE");
  if (!path || !*path || traceFile.isOpen()) return;
  tracePath = path;
  std::string reason;
  if (!traceFile.open(tracePath, reason)) {
    reportOutputFailure("cannot write the trace file " + tracePath + ": " + reason);
    return;
  }
  completeAtRunEnd(completeTrace);
}

void tracePart(const char* event, const char* part) {
  if (!traceFile.isOpen()) return;
  const SongPosition p = peekSongPosition();
  putLine("%lld %s %s %u %u\n", nowMs(), event, part, unsigned(p.order), unsigned(p.row));
}

void traceShutdown(uint8_t code) { putLine("%lld shutdown %u\n", nowMs(), unsigned(code)); }
