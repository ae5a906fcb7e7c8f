// Frame dumps at chosen machine times (MORVANE_SHOTS / MORVANE_SHOT_AT).
#include "platform/frame_shots.h"

#include <algorithm>
#include <cstdio>

#include "platform/png_writer.h"

// Sorting and dropping repeated times lets onScanout walk them with the single cursor next_, so a
// time asked for twice gives one file.
FrameShots::FrameShots(std::string dir, std::vector<uint32_t> timesMs) : dir_(std::move(dir)), times_(std::move(timesMs)) {
  std::sort(times_.begin(), times_.end());
  times_.erase(std::unique(times_.begin(), times_.end()), times_.end());
}

void FrameShots::onScanout(const Scanout& scanout) {
  // Times are milliseconds and are widened before scaling to nanoseconds. One refresh can satisfy
  // several times: with requests at 100 and 110 ms, a refresh at 112 ms writes both files from the
  // same pixels.
  while (next_ < times_.size() && int64_t(times_[next_]) * 1'000'000 <= scanout.timeNs) {
    const std::string path = dir_ + "/" + std::to_string(times_[next_]) + ".png";
    std::string error;
    // A failed write is reported and its time is still passed, so it is not retried at a later
    // refresh.
    if (!writeIndexedPng(path, scanout.pixels.data(), 320, 200, scanout.palette, error)) {
      std::fprintf(stderr, "morvane: %s\n", error.c_str());
    }
    ++next_;
  }
}
