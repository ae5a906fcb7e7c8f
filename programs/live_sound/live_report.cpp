// Comparing a live run with the virtual one.
#include "programs/live_sound/live_report.h"

#include <xmp.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace live {
namespace {

constexpr int rate = 44100;
constexpr uint64_t block = 256;

}  // namespace

RowsLog parseRows(const std::string& text) {
  RowsLog log;
  std::istringstream in(text);
  std::string word;
  while (in >> word) {
    if (word == "epoch") {
      in >> log.epoch;
    } else if (word == "start") {
      int64_t ns = 0;
      in >> ns;
      log.starts.push_back(ns);
      log.changes.emplace_back();
    } else if (word == "stop") {
      int64_t ns = 0;
      in >> ns >> log.lateFrames;
      log.stops.push_back(ns);
    } else {
      RowsLog::Change c{};
      c.ns = std::stoll(word);
      in >> c.order >> c.row >> c.previousNs >> c.heard;
      if (!log.changes.empty()) log.changes.back().push_back(c);
    }
  }
  return log;
}

std::vector<PartEntry> parseTrace(const std::string& text) {
  std::vector<PartEntry> parts;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    long long ms = 0;
    std::string event, part;
    l >> ms >> event >> part;
    if (event == "enter") parts.push_back({ms * 1'000'000, part});
  }
  return parts;
}

namespace {

struct RowStart {
  int order, row;
  uint64_t frame;
};

// The kit's row starts of a song, mixed the same way: tick by tick until it plays its start again.
std::vector<RowStart> rowStarts(const std::string& file) {
  std::vector<RowStart> rows;
  xmp_context ctx = xmp_create_context();
  if (xmp_load_module(ctx, const_cast<char*>(file.c_str())) != 0) {
    xmp_free_context(ctx);
    return rows;
  }
  xmp_start_player(ctx, rate, 0);
  uint64_t frames = 0;
  int lastOrder = -1, lastRow = -1;
  while (frames < uint64_t(rate) * 1200 && xmp_play_frame(ctx) == 0) {
    xmp_frame_info fi;
    xmp_get_frame_info(ctx, &fi);
    if (fi.loop_count > 0) break;
    if (fi.pos != lastOrder || fi.row != lastRow || fi.frame == 0) {
      rows.push_back({fi.pos, fi.row + 1, frames});
      lastOrder = fi.pos;
      lastRow = fi.row;
    }
    frames += uint64_t(fi.buffer_size / 4);
  }
  xmp_end_player(ctx);
  xmp_release_module(ctx);
  xmp_free_context(ctx);
  return rows;
}

// When each recorded frame was played at the sink. A null sink renders each block of its output
// when the block's first frame is due to play, and its monitor hands the block on at once: a
// block arrives as its first frame plays, or later when the recorder was slow, so the earliest
// arrivals nearby tell. (Taking the arrival for the block's last frame would make every frame
// seem played one recorder fragment later than it was.) Where the sink stopped (suspended) the
// arrivals jump, and the estimate starts afresh.
class SinkClock {
 public:
  explicit SinkClock(const Recording& r) : arrivals_(r.arrivals) {
    base_.resize(arrivals_.size());
    for (size_t j = 0; j < arrivals_.size(); ++j) {
      const uint64_t firstFrame = j > 0 ? arrivals_[j - 1].endFrame : 0;
      base_[j] = arrivals_[j].arrivedNs - int64_t(firstFrame * 1'000'000'000 / rate);
    }
  }
  int64_t playedNs(uint64_t frame) const {
    if (arrivals_.empty()) return 0;
    size_t j = size_t(std::lower_bound(arrivals_.begin(), arrivals_.end(), frame,
                                       [](const Arrival& a, uint64_t f) { return a.endFrame < f; }) -
                      arrivals_.begin());
    if (j >= arrivals_.size()) j = arrivals_.size() - 1;
    int64_t best = base_[j];
    for (size_t i = j; i > 0 && j - i < 40; --i) {
      if (base_[i] - base_[i - 1] > 50'000'000) break;  // a gap in the sink's playing
      best = std::min(best, base_[i - 1]);
    }
    for (size_t i = j + 1; i < base_.size() && i - j < 40; ++i) {
      if (base_[i] - base_[i - 1] > 50'000'000) break;
      best = std::min(best, base_[i]);
    }
    return best + int64_t(frame * 1'000'000'000 / rate);
  }
  // The first recorded frame played at or after `ns`.
  uint64_t frameAt(int64_t ns) const {
    uint64_t low = 0, high = arrivals_.empty() ? 0 : arrivals_.back().endFrame;
    while (low < high) {
      const uint64_t mid = (low + high) / 2;
      if (playedNs(mid) < ns) {
        low = mid + 1;
      } else {
        high = mid;
      }
    }
    return low;
  }

 private:
  const std::vector<Arrival>& arrivals_;
  std::vector<int64_t> base_;
};

bool sameFrames(const int16_t* a, const int16_t* b, uint64_t frames) { return std::memcmp(a, b, frames * 4) == 0; }

bool silent(const int16_t* a, uint64_t frames) {
  for (uint64_t i = 0; i < frames * 2; ++i) {
    if (a[i] != 0) return false;
  }
  return true;
}

// The first place at or after `from` (and before `to`) where the recording holds these frames.
int64_t find(const Recording& rec, const int16_t* frames, uint64_t count, uint64_t from, uint64_t to) {
  to = std::min<uint64_t>(to, rec.frames() >= count ? rec.frames() - count + 1 : 0);
  for (uint64_t p = from; p < to; ++p) {
    if (rec.samples[p * 2] == frames[0] && rec.samples[p * 2 + 1] == frames[1] &&
        sameFrames(&rec.samples[p * 2], frames, count)) {
      return int64_t(p);
    }
  }
  return -1;
}

// The place nearest to `expected` (at most `back` frames before it, `ahead` after it) where the
// recording holds these frames: silence played in between puts them later, frames a sink dropped
// (as it was suspended) earlier.
int64_t findNear(const Recording& rec, const int16_t* frames, uint64_t count, uint64_t expected, uint64_t back,
                 uint64_t ahead) {
  const uint64_t last = rec.frames() >= count ? rec.frames() - count : 0;
  for (uint64_t d = 1; d <= std::max(back, ahead); ++d) {
    for (const int64_t p : {int64_t(expected + d), int64_t(expected) - int64_t(d)}) {
      if (p < 0 || uint64_t(p) > last) continue;
      if ((p > int64_t(expected) && d > ahead) || (p < int64_t(expected) && d > back)) continue;
      if (rec.samples[size_t(p) * 2] == frames[0] && rec.samples[size_t(p) * 2 + 1] == frames[1] &&
          sameFrames(&rec.samples[size_t(p) * 2], frames, count)) {
        return p;
      }
    }
  }
  return -1;
}

}  // namespace

Report compareFrom(const Run& live, const VirtualRun& reference, int64_t fromNs) {
  Report report;
  const Recording& rec = live.recording;
  const uint64_t refFrames = reference.samples.size() / 2;
  // The reference's frame n is heard at machine time n / rate. Its stretch a quarter of a second
  // after the start is looked for anywhere in the recording: the recording holds only the run
  // from the start on, so it can be in one place only.
  const uint64_t first = uint64_t(__int128(fromNs) * rate / 1'000'000'000) + uint64_t(rate) / 4;
  if (first + 2048 > refFrames) return report;
  const int64_t at = find(rec, &reference.samples[first * 2], 2048, 0, rec.frames());
  if (at < 0) return report;
  report.songsFound = 1;
  int64_t offset = at - int64_t(first);
  const int64_t startAt = at - rate / 4;
  for (int64_t f = 0; f < startAt; ++f) {
    if (rec.samples[size_t(f) * 2] != 0 || rec.samples[size_t(f) * 2 + 1] != 0) ++report.soundBefore;
  }
  for (uint64_t f = first; f + 4 * block <= refFrames; f += block) {
    const uint64_t recAt = uint64_t(int64_t(f) + offset);
    if (recAt + block > rec.frames()) break;
    const int16_t* want = &reference.samples[f * 2];
    if (sameFrames(&rec.samples[recAt * 2], want, block)) {
      report.comparedFrames += block;
      report.matchedFrames += block;
      continue;
    }
    if (silent(want, block)) continue;
    // Silence played in between puts what follows later; where it is nowhere near, the show
    // has ended and the recording holds no more of it.
    const int64_t later = findNear(rec, &reference.samples[(f + block) * 2], 4 * block, recAt + block,
                                   uint64_t(rate) / 2, uint64_t(rate));
    if (later < 0) break;
    report.comparedFrames += block;
    const int64_t shift = later - int64_t(recAt + block);
    if (shift > 0) {
      report.dropouts.push_back({0, f, double(shift) * 1000.0 / rate});
    } else {
      report.lostMs += double(-shift) * 1000.0 / rate;
    }
    offset += shift;
  }
  return report;
}

double percentile(std::vector<double> values, double q) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t i = size_t(std::clamp(q, 0.0, 1.0) * double(values.size() - 1) + 0.5);
  return values[i];
}

Report compare(const Run& live, const VirtualRun& reference, const std::vector<std::string>& songFiles) {
  Report report;
  const RowsLog liveRows = parseRows(live.rows), refRows = parseRows(reference.rows);
  const std::vector<PartEntry> parts = parseTrace(live.trace);
  const SinkClock sink(live.recording);
  auto partAt = [&parts](int64_t ns) {
    std::string part = "(none)";
    for (const PartEntry& p : parts) {
      if (p.ns <= ns) part = p.part;
    }
    return part;
  };
  const Recording& rec = live.recording;
  const uint64_t refFrames = reference.samples.size() / 2;
  report.songsStarted = int(liveRows.starts.size());
  // The show's end, from the trace's last line, bounds the last song.
  int64_t endNs = 0;
  {
    std::istringstream in(live.trace);
    std::string line;
    while (std::getline(in, line)) endNs = std::max<int64_t>(endNs, std::stoll(line) * 1'000'000);
  }
  uint64_t searchFrom = 0;
  for (int song = 0; song < report.songsStarted && song < int(refRows.starts.size()) && song < int(songFiles.size());
       ++song) {
    const uint64_t refStart = uint64_t(__int128(refRows.starts[size_t(song)]) * rate / 1'000'000'000);
    const uint64_t refEnd = size_t(song + 1) < refRows.starts.size()
                                ? uint64_t(__int128(refRows.starts[size_t(song) + 1]) * rate / 1'000'000'000)
                                : refFrames;
    const int64_t liveEndNs = liveRows.epoch +
                              (size_t(song) < liveRows.stops.size() ? liveRows.stops[size_t(song)] : endNs);
    // The song is placed by a stretch of it a quarter of a second after it starts sounding (the
    // sink may drop the very first frames of a new stream as it starts playing it), looked for
    // near where the show started it: music repeats itself, so only a place close to where it
    // can be will do.
    uint64_t first = 0;
    while (refStart + first + block <= refEnd && silent(&reference.samples[(refStart + first) * 2], block))
      first += block;
    first += uint64_t(rate) / 4;
    if (refStart + first + 2048 > refEnd) continue;
    const int64_t startNs = liveRows.epoch + liveRows.starts[size_t(song)];
    const uint64_t expected = sink.frameAt(startNs) + first;
    const uint64_t from = std::max(searchFrom, expected > uint64_t(rate) / 2 ? expected - uint64_t(rate) / 2 : 0);
    const int64_t at = find(rec, &reference.samples[(refStart + first) * 2], 2048, from, expected + uint64_t(rate) / 2);
    if (at < 0) continue;
    ++report.songsFound;
    int64_t offset = at - int64_t(first);  // recording frame of the song's frame 0
    std::vector<std::pair<uint64_t, int64_t>> offsets = {{0, offset}};
    uint64_t f = first;
    for (; refStart + f + block <= refEnd; f += block) {
      const uint64_t recAt = uint64_t(int64_t(f) + offset);
      // Up to the stop: what the ring held beyond the last frames played is dropped there.
      if (recAt + block > rec.frames() || sink.playedNs(recAt + block) > liveEndNs - 100'000'000) break;
      const int16_t* want = &reference.samples[(refStart + f) * 2];
      report.comparedFrames += block;
      if (sameFrames(&rec.samples[recAt * 2], want, block)) {
        report.matchedFrames += block;
        continue;
      }
      if (silent(want, block)) continue;
      // Silence was played in between: what follows comes later. The silence may have cut this
      // very block, so the next four blocks are looked for, the nearest place first (a song
      // that repeats itself has the same sound again further on).
      const uint64_t next = refStart + f + block;
      if (next + 4 * block > refEnd) continue;
      const int64_t later = findNear(rec, &reference.samples[next * 2], 4 * block, recAt + block, uint64_t(rate) / 2,
                                     uint64_t(rate));
      if (later < 0) continue;
      const int64_t shift = later - int64_t(recAt + block);
      if (shift > 0) {
        report.dropouts.push_back({song, f, double(shift) * 1000.0 / rate});
      } else {
        report.lostMs += double(-shift) * 1000.0 / rate;
      }
      offset += shift;
      offsets.push_back({f + block, offset});
    }
    searchFrom = uint64_t(int64_t(f) + offset);

    // Row changes read while the show was polling the song, against when each row was heard.
    const std::vector<RowStart> rows = rowStarts(songFiles[size_t(song)]);
    size_t next = 0;
    auto offsetAt = [&offsets](uint64_t frame) {
      int64_t off = offsets.front().second;
      for (const auto& [from, o] : offsets) {
        if (from <= frame) off = o;
      }
      return off;
    };
    for (const RowsLog::Change& c : liveRows.changes[size_t(song)]) {
      // The show's estimate of what was heard against what the sink played at that moment.
      const int64_t seen = liveRows.epoch + c.ns;
      if (seen <= liveEndNs && c.heard > 0) {
        const int64_t playing = int64_t(sink.frameAt(seen));
        const int64_t streamPlaying = playing - offsetAt(uint64_t(std::max<int64_t>(playing - offset, 0)));
        if (streamPlaying > 0) {
          report.estimates.push_back(
              {song, partAt(c.ns), double(c.ns) / 1e9, double(int64_t(c.heard) - streamPlaying) * 1000.0 / rate});
        }
      }
      size_t i = next;
      while (i < rows.size() && !(rows[i].order == c.order && rows[i].row == c.row)) ++i;
      if (i == rows.size()) continue;
      // Only rows right after the row the show read before: it was following the song (a show
      // that skipped rows was busy elsewhere and reads late by design).
      const bool following = next > 0 && i == next;
      next = i + 1;
      if (!following) continue;
      const uint64_t frame = rows[i].frame;
      const int64_t recFrame = int64_t(frame) + offsetAt(frame);
      if (recFrame < 0 || uint64_t(recFrame) >= rec.frames()) continue;
      const int64_t heardNs = sink.playedNs(uint64_t(recFrame));
      const int64_t seenNs = liveRows.epoch + c.ns;
      if (seenNs > liveEndNs) continue;
      const double error = double(seenNs - heardNs) / 1e6;
      report.rows.push_back({song, partAt(c.ns), c.order, c.row, double(c.ns) / 1e9, error});
    }
    // Least squares slope of the estimate's error over time.
    std::vector<std::pair<double, double>> points;
    for (const Estimate& e : report.estimates) {
      if (e.song == song) points.push_back({e.seenS / 60, e.errorMs});
    }
    double drift = 0;
    if (points.size() >= 2) {
      double sx = 0, sy = 0, sxx = 0, sxy = 0;
      for (const auto& [x, y] : points) {
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
      }
      const double n = double(points.size()), d = n * sxx - sx * sx;
      if (std::abs(d) > 1e-12) drift = (n * sxy - sx * sy) / d;
    }
    report.driftMsPerMinute.push_back(drift);
  }
  return report;
}

}  // namespace live
