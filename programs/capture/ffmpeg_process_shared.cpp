// What the ffmpeg child is on every system (see ffmpeg_process.h): its end and the capture's one
// line when it fails. Starting, feeding and waiting are the system's (ffmpeg_process.cpp,
// ffmpeg_process_windows.cpp).
#include "programs/capture/ffmpeg_process.h"
#include "programs/capture/last_line.h"

FfmpegProcess::~FfmpegProcess() {
  if (running()) stop();
  if (messages_) std::fclose(messages_);
}

bool FfmpegProcess::finish(std::string& error) {
  closePipe();
  if (!running()) return false;
  std::string failure;
  if (!waitForExit(failure, false)) {
    stop();
    error = "interrupted";
    return false;
  }
  if (failure.empty()) return true;
  error = failure;
  const std::string said = lastLine(messages_);
  if (!said.empty()) error += ": " + said;
  return false;
}
