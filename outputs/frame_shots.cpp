// Frame dumps at chosen machine times (MORVANE_SHOTS / MORVANE_SHOT_AT).
#include "outputs/frame_shots.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "outputs/file_checks.h"
#include "outputs/output_file.h"
#include "outputs/png_writer.h"
#include "outputs/run_outputs.h"

FrameShots::FrameShots(std::string dir, std::vector<uint32_t> timesMs)
    : dir_(std::move(dir)), times_(std::move(timesMs)) {
  // Sorting and dropping repeats let onScanout walk the times with the single index next_; a time
  // asked for twice gives one picture.
  std::sort(times_.begin(), times_.end());
  times_.erase(std::unique(times_.begin(), times_.end()), times_.end());
}

FrameShots::~FrameShots() {
  // Nothing is said when every time was reached, or after a failed write, which was reported
  // already.
  if (failed_ || next_ >= times_.size()) return;
  std::string missed;
  for (size_t i = next_; i < times_.size(); ++i) missed += (missed.empty() ? "" : ", ") + std::to_string(times_[i]);
  std::fflush(stdout);
  std::fprintf(stderr, "morvane: no frame shot at %s ms: the run ended at %lld ms\n", missed.c_str(),
               static_cast<long long>(lastNs_ / 1'000'000));
}

bool FrameShots::checkFolder(const std::string& dir, std::string& error) {
  const int reason = folderUnwritable(dir);
  if (reason == 0) return true;
  error = "MORVANE_SHOTS: cannot write pictures into " + dir + ": " + std::strerror(reason);
  return false;
}

void FrameShots::onScanout(const Scanout& scanout) {
  lastNs_ = scanout.timeNs;
  // A while rather than an if: refreshes further apart than the asked times give each of those
  // times a file of the same picture. A 1500 ms shot is taken at the first scan-out with timeNs of
  // at least 1,500,000,000.
  while (!failed_ && next_ < times_.size() && int64_t(times_[next_]) * 1'000'000 <= scanout.timeNs) {
    const std::string path = joinPath(dir_, std::to_string(times_[next_]) + ".png");
    std::string error;
    if (!writeIndexedPng(path, scanout.pixels.data(), 320, 200, scanout.palette, error)) {
      reportOutputFailure(error);
      failed_ = true;
    }
    // The index moves on after a failure too, and failed_ then keeps the destructor silent.
    ++next_;
  }
}
