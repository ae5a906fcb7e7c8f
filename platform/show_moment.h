// A moment of the show as people write it: seconds with decimals ("190", "51.5", ".5"), minutes
// and seconds ("3:10", "0:51.5"), kept to the nanosecond, or the name of a part ("torus"), the
// moment the show enters it. Read the same way by the program's MORVANE_START, the page's t= and
// the capture's --from and --to.
#pragma once

#include <cstdint>
#include <string_view>

// Seconds: digits with an optional decimal point (digits past the ninth decimal are rounded).
// Nothing else: no sign, exponent, spaces or hexadecimal.
bool parseSeconds(std::string_view text, int64_t& ns);
// Seconds as above, M:SS with whole minutes and two digits of seconds (00 to 59), which may have
// decimals (at most 1,000,000 seconds either way), or a part's name from show_parts.h, case aside.
bool parseShowMoment(std::string_view text, int64_t& ns);
