// MORVANE_PRESENT_LOG=FILE: how the window's picture is drawn, then one line per present: machine
// time (ns), the refresh whose picture it shows, the new pictures dropped so far (replaced by a
// newer one before they were taken; bench/live_window.sh reads it) and the host's monotonic
// clock (ns; bench/start_at.sh reads it). Written aside and put in place at the end, as the trace
// is, line by line, so that a reader of the file written aside sees each present as it happens;
// one that cannot be written is said in one line and the run ends with status 1.
#pragma once

#include <cstdint>
#include <string>

#include "outputs/output_file.h"

class PresentLog {
 public:
  // Opens the file the environment names, if any, and writes `description` as its first line.
  void open(const std::string& description);
  bool isOpen() const { return file_.isOpen(); }
  void present(int64_t machineNs, uint64_t refresh, uint64_t dropped);
  // Puts the file in place.
  void complete();

 private:
  void write(const std::string& line);
  void failed(const std::string& reason);

  std::string path_;
  OutputFile file_;
};
