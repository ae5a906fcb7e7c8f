// The MORVANE_* settings of a run, read from the environment (see run_settings.h).
#include "run/run_settings.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>

#include "outputs/output_file.h"
#include "platform/decimal.h"
#include "platform/quoted_value.h"
#include "platform/show_moment.h"
#include "platform/show_parts.h"

namespace {

// "ms[,ms...]": whole milliseconds, comma separated.
bool parseTimes(const char* name, const char* text, std::vector<uint32_t>& out, std::string& error) {
  // Example: "1000,2500" gives {1000, 2500}. Each piece is limited to 0xFFFFFFFF so that it fits
  // uint32_t. The output list is cleared first, so on failure it holds only the pieces read before
  // the bad one.
  out.clear();
  const std::string_view all(text);
  size_t start = 0;
  while (start < all.size()) {
    // On the last piece find returns npos, and min clamps it to the end of the text.
    const size_t comma = std::min(all.find(',', start), all.size());
    uint64_t v = 0;
    if (!parseDecimal(all.substr(start, comma - start), 0xFFFFFFFFull, v)) {
      error = std::string(name) + " must be a list of milliseconds such as 1000,2500 (got " + quotedValue(text) + ")";
      return false;
    }
    out.push_back(uint32_t(v));
    // Without this check, "1000," would parse 1000, set start to the end, and leave the loop
    // accepting the trailing comma.
    if (comma + 1 == all.size()) {
      error = std::string(name) + " must not end with a comma (got " + quotedValue(text) + ")";
      return false;
    }
    start = comma + 1;
  }
  return true;
}

const char* setting(const char* name) {
  const char* v = std::getenv(name);
  // A variable set to an empty string counts as not set.
  return v && *v ? v : nullptr;
}

}  // namespace

bool runSettingsFromEnvironment(RunSettings& settings, std::string& error) {
  // Reset first, so a second call starts from defaults. On a false return, the settings hold
  // whatever was read before the bad one.
  settings = RunSettings{};
  MachineOptions& options = settings.machine;
  if (const char* clock = setting("MORVANE_CLOCK")) {
    if (std::strcmp(clock, "virtual") == 0) {
      options.virtualTime = true;
    } else if (std::strcmp(clock, "real") != 0) {
      error = std::string("MORVANE_CLOCK must be \"virtual\" or \"real\" (got ") + quotedValue(clock) + ")";
      return false;
    }
  }
  if (const char* keys = setting("MORVANE_KEYS")) {
    if (!parseTimes("MORVANE_KEYS", keys, options.keyTimesMs, error)) return false;
  }
  if (const char* dir = setting("MORVANE_SHOTS")) settings.shotsDir = dir;
  if (const char* at = setting("MORVANE_SHOT_AT")) {
    if (!parseTimes("MORVANE_SHOT_AT", at, settings.shotTimesMs, error)) return false;
    if (settings.shotsDir.empty()) {
      error = "MORVANE_SHOT_AT needs MORVANE_SHOTS, the folder to write the pictures to";
      return false;
    }
  }
  if (const char* wav = setting("MORVANE_WAV")) settings.wavPath = wav;
  // Read by the window; checked here, so that a mistake is said whether a display opens or not.
  if (const char* present = setting("MORVANE_PRESENT")) {
    if (std::strcmp(present, "gpu") != 0 && std::strcmp(present, "cpu") != 0) {
      error = std::string("MORVANE_PRESENT must be \"gpu\" or \"cpu\" (got ") + quotedValue(present) + ")";
      return false;
    }
  }
  if (const char* fail = setting("MORVANE_FAIL_ALLOC")) {
    std::vector<uint32_t> n;
    // Reuses the list parser, then requires exactly one number above zero. "0" and "3,4" are both
    // refused, and the parser's own message is replaced with this one.
    if (!parseTimes("MORVANE_FAIL_ALLOC", fail, n, error) || n.size() != 1 || n[0] == 0) {
      error = std::string("MORVANE_FAIL_ALLOC must be one request number from 1 up (got ") + quotedValue(fail) + ")";
      return false;
    }
    options.failAllocation = n[0];
  }
  if (const char* start = setting("MORVANE_START")) {
    if (!parseShowMoment(start, options.startNs)) {
      error =
          "MORVANE_START must be a moment of the show in seconds such as 190 or 51.5, M:SS such as 3:10, "
          "or a part's name: " +
          showPartNames() + " (got " + quotedValue(start) + ")";
      return false;
    }
  }
  if (const char* flashing = setting("MORVANE_FLASHING")) {
    if (!parseFlashing("MORVANE_FLASHING", flashing, settings.flashing, error)) return false;
  }
  // Two outputs written into one file would leave one of them lost, and the run would say nothing.
  const char* const outputs[] = {"MORVANE_TRACE", "MORVANE_WAV", "MORVANE_ROWS", "MORVANE_PRESENT_LOG"};
  // Checks each pair once (i < j), which makes six pairs for four outputs. A pair is compared only
  // when both variables are set.
  for (size_t i = 0; i < std::size(outputs); ++i) {
    for (size_t j = i + 1; j < std::size(outputs); ++j) {
      const char* first = setting(outputs[i]);
      const char* second = setting(outputs[j]);
      if (first && second && sameOutputFile(first, second)) {
        error = std::string(outputs[i]) + " and " + outputs[j] + " name the same file (" + quotedValue(first) +
                " and " + quotedValue(second) + "): each output needs a file of its own";
        return false;
      }
    }
  }
  return true;
}
