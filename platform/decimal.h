// Whole numbers in settings and on command lines, read one way everywhere: decimal digits only
// (no sign, no spaces, no other base), so "+8000", " 8000" and "0x10" are refused alike.
#pragma once

#include <cstdint>
#include <string_view>

// True when `text` is one or more digits 0-9 whose value is at most `max`.
bool parseDecimal(std::string_view text, uint64_t max, uint64_t& value);
