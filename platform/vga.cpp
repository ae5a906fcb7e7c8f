// The VGA's DAC, mode set and input status (see vga.h).
#include "platform/vga.h"

#include "platform/vga_default_palette.h"

// Only mode 0x13 clears display memory and loads the default palette; any other mode switches to
// text and leaves memory and DAC as they were. Both reset the four DAC counters, so a half-written
// colour does not carry into the new mode.
void Vga::setMode(uint8_t mode) {
  if (mode == 0x13) {
    display_.fill(0);
    dac_ = vgaDefaultPalette();
    graphics_ = true;
  } else {
    graphics_ = false;
  }
  dacWriteIndex_ = dacReadIndex_ = 0;
  dacWriteComponent_ = dacReadComponent_ = 0;
}

void Vga::writePort(uint16_t port, uint8_t value) {
  switch (port) {
    // A new read index restarts at the red component, as a new write index does below.
    case 0x3C7:
      dacReadIndex_ = value;
      dacReadComponent_ = 0;
      break;
    case 0x3C8:
      dacWriteIndex_ = value;
      dacWriteComponent_ = 0;
      break;
    case 0x3C9:
      // The DAC keeps the low 6 bits of a component.
      dac_[dacWriteIndex_ * 3 + dacWriteComponent_] = value & 63;
      // The uint8_t index wraps after entry 255 to 0, so the highest slot touched is 255 * 3 + 2 =
      // 767, inside the 768-byte array.
      if (++dacWriteComponent_ == 3) {
        dacWriteComponent_ = 0;
        ++dacWriteIndex_;
      }
      break;
    default: break;
  }
}

// Reads step like writes: index 5 at component 2 returns dac_[17], then moves to index 6, red.
uint8_t Vga::readDacData() {
  const uint8_t v = dac_[dacReadIndex_ * 3 + dacReadComponent_];
  if (++dacReadComponent_ == 3) {
    dacReadComponent_ = 0;
    ++dacReadIndex_;
  }
  return v;
}

uint8_t Vga::inputStatus(int64_t now, bool realTime) {
  // With now = 20,000,000 ns, the last refresh is number 1 at 14,285,714 ns. That is 5,714,286 ns
  // ago, longer than retraceNs, so no retrace.
  const int64_t lastRefresh = refreshTime(refreshAt(now));
  bool retrace = now - lastRefresh < retraceNs;
  // lastStatusReadNs_ > 0 skips this on the first read; afterwards a refresh that began since the
  // previous read counts as a retrace once.
  if (realTime && !retrace && lastRefresh > lastStatusReadNs_ && lastStatusReadNs_ > 0) retrace = true;
  lastStatusReadNs_ = now;
  return retrace ? 0x08 : 0x00;
}

// Whole arrays are copied, so `out` does not follow later changes to the VGA.
void Vga::scanOutPicture(Scanout& out) const {
  if (graphics_) {
    out.pixels = display_;
    out.palette = dac_;
  } else {
    out.pixels.fill(0);
    out.palette.fill(0);
  }
}
