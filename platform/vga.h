// The VGA as the show drives it: the 64000 bytes of mode 13h display memory, the DAC's 256
// colours behind ports 0x3C7 (read index), 0x3C8 (write index) and 0x3C9 (data), the BIOS mode
// set, and the 70 Hz refresh whose vertical retrace the input status register (0x3DA) reports.
#pragma once

#include <array>
#include <cstdint>

#include "platform/host.h"
#include "platform/scaled.h"

class Vga {
 public:
  static constexpr int refreshRate = 70;
  // The retrace bit is set for this long after each scan-out.
  static constexpr int64_t retraceNs = 1'430'000;

  // Machine time at which refresh number `refresh` scans out.
  static int64_t refreshTime(uint64_t refresh) { return int64_t(refresh * 1'000'000'000ull / refreshRate); }
  // The refresh that began last at or before machine time t.
  static uint64_t refreshAt(int64_t t) { return uint64_t(scaledDown(t, refreshRate, 1'000'000'000)); }

  uint8_t* displayMemory() { return display_.data(); }
  // Mode 0x13 clears display memory and loads the default palette; any other mode is text.
  void setMode(uint8_t mode);
  void writePort(uint16_t port, uint8_t value);
  // Port 0x3C9: the next component at the read index.
  uint8_t readDacData();
  // Port 0x3DA: bit 3 set during a vertical retrace. A poller on a busy host in real time can
  // sleep through a whole retrace again and again; there a retrace that began since the previous
  // read is still reported once.
  uint8_t inputStatus(int64_t now, bool realTime);

  bool graphics() const { return graphics_; }
  const std::array<uint8_t, 768>& dac() const { return dac_; }
  // Whether a scan-out now would show something other than `last`.
  bool differsFrom(const Scanout& last) const {
    if (graphics_ != last.graphics) return true;
    return graphics_ && (display_ != last.pixels || dac_ != last.palette);
  }
  // Display memory through the DAC into `out`; black in text mode.
  void scanOutPicture(Scanout& out) const;

 private:
  std::array<uint8_t, 64000> display_{};
  std::array<uint8_t, 768> dac_{};
  uint8_t dacWriteIndex_ = 0, dacWriteComponent_ = 0;
  uint8_t dacReadIndex_ = 0, dacReadComponent_ = 0;
  bool graphics_ = false;
  int64_t lastStatusReadNs_ = 0;
};
