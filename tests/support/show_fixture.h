// An in-process stage for driving parts of the show in virtual time: a virtual PC in mode 13h,
// the driver's buffers allocated, a data folder as the current directory, and the song position
// given by a script of machine time instead of a song.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "music/song_position.h"
#include "platform/host.h"

// One step of a scripted song: from `ms` on (machine time), the position is (order, row).
struct ScriptedRow {
  int64_t ms;
  uint16_t order;
  uint16_t row;
};

// A song of `msPerRow` rows where order k has rowsPerOrder[k] rows (the last length repeats),
// starting at machine time `startMs`.
std::vector<ScriptedRow> regularSong(int64_t startMs, double msPerRow, const std::vector<int>& rowsPerOrder,
                                     int orders);

// Records every scan-out.
struct ScanoutRecorder : ScanoutObserver {
  std::vector<Scanout> scanouts;
  void onScanout(const Scanout& s) override { scanouts.push_back(s); }
};

class ShowStage {
 public:
  // `dataDir`: the folder to run in (empty: a fresh folder with links to the generated data).
  explicit ShowStage(const std::string& dataDir = "", const MachineOptions& options = {});
  ~ShowStage();

  VirtualPc& pc() { return *pc_; }
  void script(std::vector<ScriptedRow> rows);
  // Runs code that may end the process (shutdownShow); returns its status or -1 if it returned.
  template <typename F>
  int run(F&& code) {
    return pc_->run(std::forward<F>(code));
  }
  double nowMs() const { return double(pc_->nowNs()) / 1e6; }

 private:
  std::string previousDir_;
  std::unique_ptr<VirtualPc> pc_;
};
