// The VGA DAC through its index and data ports, the BIOS mode set, the retrace bit of the input
// status register and the interval timer's mode and reload ports.
#include "gfx/screen.h"

#include "platform/machine.h"

uint8_t scratchRed = 0;
uint8_t scratchGreen = 0;
uint8_t scratchBlue = 0;

void setVideoMode(uint8_t mode) { biosSetVideoMode(mode); }

void setPaletteEntry(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
  outPort(0x3C8, index);
  outPort(0x3C9, r);
  outPort(0x3C9, g);
  outPort(0x3C9, b);
}

void getPaletteEntry(uint8_t index) {
  outPort(0x3C7, index);
  scratchRed = inPort(0x3C9);
  scratchGreen = inPort(0x3C9);
  scratchBlue = inPort(0x3C9);
}

void readPalette(uint8_t* palette) {
  for (int i = 0; i < 256; ++i) {
    getPaletteEntry(uint8_t(i));
    palette[i] = scratchRed;
    palette[256 + i] = scratchGreen;
    palette[512 + i] = scratchBlue;
  }
}

void writePalette(const uint8_t* palette) {
  for (int i = 0; i < 256; ++i) setPaletteEntry(uint8_t(i), palette[i], palette[256 + i], palette[512 + i]);
}

void fadePalette(uint8_t mode) {
  if (mode == 1) {
    for (int i = 0; i < 256; ++i) setPaletteEntry(uint8_t(i), 0, 0, 0);
    return;
  }
  // Every pass reads the DAC afresh, so the fade starts from whatever it holds; 64 passes take
  // any component down from 63, and all 64 always run.
  for (int pass = 0; pass < 64; ++pass) {
    for (int i = 0; i < 256; ++i) {
      getPaletteEntry(uint8_t(i));
      if (scratchRed > 0) --scratchRed;
      if (scratchGreen > 0) --scratchGreen;
      if (scratchBlue > 0) --scratchBlue;
      setPaletteEntry(uint8_t(i), scratchRed, scratchGreen, scratchBlue);
    }
    waitRetrace();
  }
}

void waitRetrace() {
  // Let a retrace in progress end, then wait for the next one to begin.
  while (inPort(0x3DA) & 8) {
  }
  while (!(inPort(0x3DA) & 8)) {
  }
}

void programTimer(uint16_t port, uint16_t reload) {
  // Channel 0, low byte then high byte, mode 2 (rate generator), binary counting.
  outPort(0x43, 0x3C);
  outPort(port, uint8_t(reload & 0xFF));
  outPort(port, uint8_t(reload >> 8));
}
