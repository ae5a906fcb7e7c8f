// Reading a numbered slot of vt.dat: the picture into a buffer, its palette into `palette`, and
// that palette at once into the DAC.
#pragma once

#include <cstdint>

// `size` is the slot's picture length (64000, 96000 for slot 14, 384000 for slot 15).
void loadPicture(uint8_t* palette, uint8_t* dest, uint32_t size, int slot);
