// Writes the scan-out of the first refresh at or after each requested time as DIR/<ms>.png.
// A picture that cannot be written is said once (the run then ends with status 1) and no more
// are taken; times the run never reached are said in one line when it ends.
#pragma once

#include <string>
#include <vector>

#include "platform/host.h"

class FrameShots final : public ScanoutObserver {
 public:
  FrameShots(std::string dir, std::vector<uint32_t> timesMs);
  ~FrameShots() override;
  void onScanout(const Scanout& scanout) override;

  // Whether pictures can be written into `dir`: a folder that exists and may be written to.
  static bool checkFolder(const std::string& dir, std::string& error);

 private:
  std::string dir_;
  std::vector<uint32_t> times_;  // ascending
  size_t next_ = 0;
  bool failed_ = false;
  int64_t lastNs_ = 0;
};
