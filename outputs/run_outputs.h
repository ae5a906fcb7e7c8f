// The files a run writes beside the show (the WAV, the trace, frame shots). A write that fails
// is said in one line on stderr with its reason, the output is dropped, the show plays on, and
// the process ends with status 1. Outputs that stay open for the whole run are completed (put
// in place) when the run ends, however it ends.
#pragma once

#include <string>

// Says "morvane: <what>" on stderr; the run's exit status becomes 1.
void reportOutputFailure(const std::string& what);
bool anyOutputFailed();
// `complete` runs once when the run ends (completeRunOutputs).
void completeAtRunEnd(void (*complete)());
void completeRunOutputs();
