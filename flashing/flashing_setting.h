// The viewer's choice of flashing: "full" (the show as it is, the default) or "reduced" (through
// the flash limiter), as MORVANE_FLASHING, morvane-capture's --flashing and the page take it.
#pragma once

#include <string>

enum class Flashing { Full, Reduced };

// False, with a one-line reason naming `where`, when `text` is neither "full" nor "reduced".
bool parseFlashing(const std::string& where, const std::string& text, Flashing& out, std::string& error);
