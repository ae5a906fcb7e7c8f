// The in-process stage for part tests.
#include "support/show_fixture.h"

#include <algorithm>
#include <filesystem>

#include "gfx/screen.h"
#include "platform/machine.h"
#include "stage/globals.h"
#include "stage/stage.h"
#include "support/run_program.h"

// Rows are numbered from 1. With rowsPerOrder {32, 16} and orders 3, the orders get 32, 16 and 16
// rows. Time builds up as a double and is truncated per row: at 20.5 ms per row from 0, rows start
// at 0, 20, 41 and 61.
std::vector<ScriptedRow> regularSong(int64_t startMs, double msPerRow, const std::vector<int>& rowsPerOrder,
                                     int orders) {
  std::vector<ScriptedRow> rows;
  double t = double(startMs);
  for (int o = 0; o < orders; ++o) {
    const int n = rowsPerOrder.empty() ? 64 : rowsPerOrder[std::min<size_t>(size_t(o), rowsPerOrder.size() - 1)];
    for (int r = 0; r < n; ++r) {
      rows.push_back(ScriptedRow{int64_t(t), uint16_t(o), uint16_t(r + 1)});
      t += msPerRow;
    }
  }
  return rows;
}

// The data folder becomes current before the machine is built. The previous folder is saved so the
// destructor can return to it.
ShowStage::ShowStage(const std::string& dataDir, const MachineOptions& options) {
  previousDir_ = std::filesystem::current_path().string();
  const std::string dir = dataDir.empty() ? dataFolder("stage") : dataDir;
  std::filesystem::current_path(dir);
  pc_ = std::make_unique<VirtualPc>(options);
  showEnding = false;
  screen = displayMemory();
  setVideoMode(0x13);
  readPalette(savedPalette);
  allocateBuffers();
}

// The script is cleared first. The global work buffers are released if set and then nulled, so a
// later stage starts without them. The machine goes before the folder is restored.
ShowStage::~ShowStage() {
  setSongPositionScript(nullptr);
  for (uint8_t** b : {&workBuffer1, &workBuffer2, &workBuffer3, &workBuffer4, &workBuffer5, &archivePalette,
                      &faceCorners, &faceOrder, &faceDepths}) {
    if (*b) releaseBlock(*b);
    *b = nullptr;
  }
  pc_.reset();
  std::filesystem::current_path(previousDir_);
}

void ShowStage::script(std::vector<ScriptedRow> rows) {
  // The rows must be sorted by ms. upper_bound finds the first row after the time, and stepping
  // back gives the last row at or before it. With rows at 0 and 20 ms, 25 ms picks the second, and
  // times before the first row keep the default position.
  setSongPositionScript([rows = std::move(rows)](int64_t ns) {
    SongPosition p;
    const int64_t ms = ns / 1'000'000;
    auto it = std::upper_bound(rows.begin(), rows.end(), ms, [](int64_t t, const ScriptedRow& r) { return t < r.ms; });
    if (it != rows.begin()) {
      --it;
      p.order = it->order;
      p.row = it->row;
    }
    return p;
  });
}
