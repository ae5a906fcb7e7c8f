// Display modes, the DAC palette entry by entry, the fade to black, the vertical retrace wait
// and timer channel 0: thin operations on the adapter's ports and the BIOS video service.
#pragma once

#include <cstdint>

// Components of the entry last read by getPaletteEntry; also working storage of the fades.
extern uint8_t scratchRed;
extern uint8_t scratchGreen;
extern uint8_t scratchBlue;

void setVideoMode(uint8_t mode);
void setPaletteEntry(uint8_t index, uint8_t r, uint8_t g, uint8_t b);
void getPaletteEntry(uint8_t index);
// PlanarPalette: 256 reds, then 256 greens, then 256 blues.
void readPalette(uint8_t* palette);
void writePalette(const uint8_t* palette);
// 1: every entry black at once. 2: fade to black in 64 passes, one per vertical retrace.
void fadePalette(uint8_t mode);
void waitRetrace();
void programTimer(uint16_t port, uint16_t reload);
