// What a whole run's flashes look like: per refresh, the flashes in the second that ends there,
// and the spans where some second is over the limits, each from the first to the last counted
// transition of its seconds over the limits, with its worst second.
#pragma once

#include <cstdint>
#include <vector>

#include "flashing/flash_readings.h"

struct FlashSpan {
  uint64_t first = 0, last = 0;  // refreshes
  int worstFlashes = 0, worstRedFlashes = 0;
};

struct WorstSecond {
  int flashes = 0, redFlashes = 0;
};

class FlashRecord {
 public:
  // After each FlashReadings::add.
  void add(const FlashReadings& readings);

  uint64_t refreshes() const { return seconds_.size(); }
  const std::vector<FlashSpan>& spans() const { return spans_; }
  // The worst second ending at a refresh in first..last.
  WorstSecond worstIn(uint64_t first, uint64_t last) const;
  WorstSecond worst() const { return worstIn(0, refreshes()); }

 private:
  std::vector<WorstSecond> seconds_;
  std::vector<FlashSpan> spans_;
};

// Refresh n's show time in seconds.
inline double refreshSeconds(uint64_t refresh) { return double(refresh) / refreshesPerSecond; }
