// A value a user gave (a setting, an argument) as it is quoted in a one-line message: in double
// quotes, cut to a length a line can hold, so a long or hostile value cannot flood the console.
#pragma once

#include <string>
#include <string_view>

// "value", or its first characters followed by "..." when it is longer than `keep`; control
// characters show as '?', so the message stays one line.
std::string quotedValue(std::string_view value, size_t keep = 60);
