// Row timelines from libxmp and libopenmpt.
//
// libxmp renders one tick per xmp_play_frame and reports that tick's order, row and size, so
// row starts are exact sums of tick sizes.
//
// libopenmpt only reports its position between reads. It processes a tick lazily, when the
// first frame of that tick is requested, so after reading frame f the position is the one of
// the tick that contains f; a row change seen right after reading a single frame f means the
// row starts exactly at f. Reading the whole song frame by frame is slow, so a leading copy of
// the module reads in chunks shorter than the shortest tick (at most one tick boundary per
// chunk), and a trailing copy re-reads, frame by frame, only the chunks in which the leader saw
// the row change. Both copies render the same stream, so the trailing copy's boundaries are
// the leader's.
#include "tools/songs/timeline.h"

#include <libopenmpt/libopenmpt.h>
#include <xmp.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace songtest {

std::vector<std::uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Timeline xmpTimeline(const std::vector<std::uint8_t>& module) {
  std::unique_ptr<std::remove_pointer_t<xmp_context>, void (*)(xmp_context)> ctx(xmp_create_context(),
                                                                                 xmp_free_context);
  if (xmp_load_module_from_memory(ctx.get(), module.data(), static_cast<long>(module.size())) != 0)
    throw std::runtime_error("libxmp cannot load the module");
  Timeline t;
  if (xmp_start_player(ctx.get(), kRate, 0) == 0) {
    xmp_frame_info info;
    while (xmp_play_frame(ctx.get()) == 0) {
      xmp_get_frame_info(ctx.get(), &info);
      if (info.loop_count > 0) break;
      if (t.rows.empty() || t.rows.back().order != info.pos || t.rows.back().row != info.row) {
        t.rows.push_back({info.pos, info.row, t.totalFrames});
        t.rowPeaks.push_back(0.0);
      }
      const auto* out = static_cast<const std::int16_t*>(info.buffer);
      for (int i = 0; i < info.buffer_size / 2; ++i)
        t.rowPeaks.back() = std::max(t.rowPeaks.back(), std::abs(out[i]) / 32768.0);
      t.peak = std::max(t.peak, t.rowPeaks.back());
      t.totalFrames += info.buffer_size / 4;  // 16-bit stereo
    }
    xmp_end_player(ctx.get());
  }
  xmp_release_module(ctx.get());
  return t;
}

namespace {

using MptModule = std::unique_ptr<openmpt_module, void (*)(openmpt_module*)>;

MptModule openMpt(const std::vector<std::uint8_t>& module) {
  openmpt_module* m = openmpt_module_create_from_memory2(module.data(), module.size(), nullptr, nullptr, nullptr,
                                                         nullptr, nullptr, nullptr, nullptr);
  if (!m) throw std::runtime_error("libopenmpt cannot load the module");
  openmpt_module_ctl_set_text(m, "play.at_end", "stop");
  openmpt_module_set_repeat_count(m, 0);
  return MptModule(m, openmpt_module_destroy);
}

struct Position {
  int order = -1;
  int row = -1;
  bool operator==(const Position&) const = default;
};

Position positionOf(openmpt_module* m) {
  return {openmpt_module_get_current_order(m), openmpt_module_get_current_row(m)};
}

}  // namespace

Timeline openmptTimeline(const std::vector<std::uint8_t>& module) {
  // A tick lasts 2.5 / BPM seconds, at least 432 frames at 44100 Hz (BPM 255).
  constexpr std::size_t kChunk = 256;
  MptModule leader = openMpt(module);
  MptModule trailer = openMpt(module);
  std::vector<float> buffer(kChunk);
  Timeline t;
  Position last;
  for (;;) {
    const std::size_t n = openmpt_module_read_float_mono(leader.get(), kRate, kChunk, buffer.data());
    if (n == 0) break;
    if (positionOf(leader.get()) == last) {
      openmpt_module_read_float_mono(trailer.get(), kRate, n, buffer.data());
    } else {
      for (std::size_t i = 0; i < n; ++i) {
        openmpt_module_read_float_mono(trailer.get(), kRate, 1, buffer.data());
        const Position p = positionOf(trailer.get());
        if (!(p == last)) {
          t.rows.push_back({p.order, p.row, t.totalFrames + static_cast<long long>(i)});
          last = p;
        }
      }
    }
    t.totalFrames += static_cast<long long>(n);
  }
  return t;
}

}  // namespace songtest
