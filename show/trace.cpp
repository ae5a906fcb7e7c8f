// Trace lines: "<ms> enter <part> <songOrder> <songRow>", "<ms> leave ...", "<ms> shutdown <code>".
#include "show/trace.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "music/song_position.h"
#include "platform/machine.h"

namespace {
// Stays null until openTrace opens a file; while it is null, every trace call writes nothing.
std::FILE* traceFile = nullptr;

// Whole milliseconds of the machine clock, truncated.
long long nowMs() { return (long long)(clockNanoseconds() / 1'000'000); }
}  // namespace

void openTrace() {
  const char* path = std::getenv("MORVANE_TRACE");
  // Nothing happens when the variable is unset or empty, or when the file is already open, so
  // calling this twice opens the file only once.
  if (!path || !*path || traceFile) return;
  traceFile = std::fopen(path, "w");
  if (!traceFile) std::fprintf(stderr, "morvane: cannot write the trace file %s\n", path);
}

void tracePart(const char* event, const char* part) {
  if (!traceFile) return;
  const SongPosition p = peekSongPosition();
  // Records the song's order and row at the moment of the event.
  std::fprintf(traceFile, "%lld %s %s %u %u\n", nowMs(), event, part, unsigned(p.order), unsigned(p.row));
  // Flushing after each line keeps every line written so far in the file even when the process
  // ends without closing it.
  std::fflush(traceFile);
}

void traceShutdown(uint8_t code) {
  if (!traceFile) return;
  std::fprintf(traceFile, "%lld shutdown %u\n", nowMs(), unsigned(code));
  std::fflush(traceFile);
}
