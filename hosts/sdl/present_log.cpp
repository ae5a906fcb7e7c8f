// The window's present log (see present_log.h).
#include "hosts/sdl/present_log.h"

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "outputs/run_outputs.h"

void PresentLog::failed(const std::string& reason) {
  // The file written aside is given up, and the failure is reported in one line; the header says
  // the run then ends with status 1.
  file_.discard();
  reportOutputFailure("cannot write the present log " + path_ + ": " + reason);
}

void PresentLog::write(const std::string& line) {
  // Each line is flushed as soon as it is written, so that a reader of the file written aside sees
  // every present as it happens; without an open file nothing is written.
  if (file_.isOpen() && !(file_.write(line.data(), line.size()) && file_.flush())) {
    failed(file_.failureReason());
  }
}

void PresentLog::open(const std::string& description) {
  const char* path = std::getenv("MORVANE_PRESENT_LOG");
  // When MORVANE_PRESENT_LOG is unset or empty, the file stays closed, so present and complete do
  // nothing.
  if (!path || !*path) return;
  path_ = path;
  std::string reason;
  if (file_.open(path_, reason)) {
    write("# " + description + "\n");
  } else {
    reportOutputFailure("cannot write the present log " + path_ + ": " + reason);
  }
}

void PresentLog::present(int64_t machineNs, uint64_t refresh, uint64_t dropped) {
  if (!file_.isOpen()) return;
  const auto host = std::chrono::steady_clock::now().time_since_epoch();
  write(std::to_string(machineNs) + " " + std::to_string(refresh) + " " + std::to_string(dropped) + " " +
        std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(host).count()) + "\n");
}

void PresentLog::complete() {
  if (std::string reason; file_.isOpen() && !file_.commit(reason)) failed(reason);
}
