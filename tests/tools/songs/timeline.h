// Song timelines as two players see them: where, in frames at 44100 Hz, each row starts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace songtest {

constexpr int kRate = 44100;

struct RowStart {
  int order = 0;
  int row = 0;
  long long frame = 0;  // first frame of the row
  bool operator==(const RowStart&) const = default;
};

struct Timeline {
  std::vector<RowStart> rows;    // every row played, in play order, up to the song's end
  long long totalFrames = 0;     // frames played before the song would start over
  double peak = 0.0;             // largest output sample, fraction of full scale (libxmp only)
  std::vector<double> rowPeaks;  // largest output sample of each row in `rows` (libxmp only)
};

std::vector<std::uint8_t> readFile(const std::string& path);

// Plays the module tick by tick in libxmp until it loops. Throws std::runtime_error if the
// module does not load.
Timeline xmpTimeline(const std::vector<std::uint8_t>& module);

// Plays the module in libopenmpt to its end, locating every row change to the exact frame.
Timeline openmptTimeline(const std::vector<std::uint8_t>& module);

}  // namespace songtest
