// The 256-colour palette that the VGA BIOS loads into the DAC when it sets mode 13h.
#pragma once

#include <array>
#include <cstdint>

// Red, green, blue per entry, 6-bit components.
const std::array<uint8_t, 768>& vgaDefaultPalette();
