// Writes the scan-out of the first refresh at or after each requested time as DIR/<ms>.png.
#pragma once

#include <string>
#include <vector>

#include "platform/host.h"

class FrameShots final : public ScanoutObserver {
 public:
  FrameShots(std::string dir, std::vector<uint32_t> timesMs);
  void onScanout(const Scanout& scanout) override;

 private:
  std::string dir_;
  std::vector<uint32_t> times_;  // ascending
  size_t next_ = 0;
};
