// Moments of the show written as seconds, as minutes and seconds or as a part's name (see
// show_moment.h).
#include "platform/show_moment.h"

#include <string>

#include "platform/decimal.h"
#include "platform/show_parts.h"

namespace {
// The limit handed to parseDecimal for whole seconds, and divided by 60 for minutes;
// parseShowMoment also checks the total against it.
constexpr uint64_t longestSeconds = 1'000'000;
}

bool parseSeconds(std::string_view text, int64_t& ns) {
  const size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  std::string fraction(point == std::string_view::npos ? std::string_view() : text.substr(point + 1));
  // A lone "." or an empty text is rejected, while ".5" and "5." are accepted.
  if (whole.empty() && fraction.empty()) return false;
  uint64_t seconds = 0, part = 0;
  if (!whole.empty() && !parseDecimal(whole, longestSeconds, seconds)) return false;
  if (fraction.find_first_not_of("0123456789") != std::string::npos) return false;
  // The fraction is cut or padded to nine digits, which are nanoseconds, and the tenth digit
  // rounds: "51.5" becomes "500000000", giving 51,500,000,000 ns.
  const bool roundUp = fraction.size() > 9 && fraction[9] >= '5';
  fraction.resize(9, '0');
  // The digits were checked above, and an empty fraction is padded to "000000000", so the result
  // is not checked.
  parseDecimal(fraction, UINT64_MAX, part);
  ns = int64_t(seconds * 1'000'000'000 + part + (roundUp ? 1 : 0));
  return true;
}

bool parseShowMoment(std::string_view text, int64_t& ns) {
  if (const ShowPart* part = findShowPart(text)) {
    // A part's name is tried first and gives its start, turned from milliseconds to nanoseconds.
    ns = part->startMs * 1'000'000;
    return true;
  }
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos) return parseSeconds(text, ns);
  const std::string_view minutesText = text.substr(0, colon), secondsText = text.substr(colon + 1);
  uint64_t minutes = 0;
  int64_t secondsNs = 0;
  // Two digits of seconds before any decimals: "3:5" and "3:075" are not minutes and seconds.
  const size_t digits = secondsText.find('.') == std::string_view::npos ? secondsText.size() : secondsText.find('.');
  if (!parseDecimal(minutesText, longestSeconds / 60, minutes) || digits != 2 ||
      !parseSeconds(secondsText, secondsNs) || secondsNs >= 60'000'000'000) {
    return false;
  }
  ns = int64_t(minutes) * 60'000'000'000 + secondsNs;
  // The total is capped too: "16666:59" passes each check, but 1,000,019 seconds is over the
  // limit.
  return ns <= int64_t(longestSeconds) * 1'000'000'000;
}
