// The sharp scale on the processor (see sharp_scaler.h). The taps follow how a GPU samples the
// whole-multiple picture with linear filtering: output pixel x samples the multiple at
// (x + 0.5) * multiple / output - 0.5, between the two nearest texels, clamped at the edges.
// A blend of two texels of the same source pixel is that pixel, so only the samples that
// straddle a source pixel's edge blend at all.
#include "hosts/sdl/sharp_scaler.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace {

// a * (256 - w) / 256 + b * w / 256, rounded, per byte: two channels at a time in 16-bit lanes.
inline uint32_t blend(uint32_t a, uint32_t b, uint32_t w) {
  const uint32_t v = 256 - w;
  const uint32_t low = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w + 0x800080u) >> 8) & 0xFF00FFu;
  const uint32_t high = (((a >> 8) & 0xFF00FFu) * v + ((b >> 8) & 0xFF00FFu) * w + 0x800080u) & 0xFF00FF00u;
  return low | high;
}

}  // namespace

std::vector<SharpScaler::Tap> SharpScaler::taps(int source, int output) {
  const int64_t multiple = std::max(1, (output + source - 1) / source);
  const int64_t texels = source * multiple;
  std::vector<Tap> result(size_t(output > 0 ? output : 0));
  for (int x = 0; x < output; ++x) {
    // Sample position in texels, times 2 * output so that it stays whole.
    const int64_t position = (2 * int64_t(x) + 1) * texels - output;
    Tap& tap = result[size_t(x)];
    if (position <= 0) continue;  // left of the first texel's centre: the first texel
    const int64_t texel = position / (2 * output);
    const int64_t rest = position % (2 * output);
    if (texel >= texels - 1) {
      tap.at = uint16_t(source - 1);
      continue;
    }
    const int64_t a = texel / multiple, b = (texel + 1) / multiple;
    const int64_t weight = (rest * 256 + output) / (2 * output);
    if (a == b || weight == 0) {
      tap.at = uint16_t(a);
    } else if (weight == 256) {
      tap.at = uint16_t(b);
    } else {
      tap.at = uint16_t(a);
      tap.weight = uint16_t(weight);
    }
  }
  return result;
}

void SharpScaler::resize(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  columns_ = taps(sourceWidth, width_);
  rows_ = taps(sourceHeight, height_);
  scaledRows_.assign(size_t(width_) * sourceHeight, 0);
  valid_ = false;
}

template <typename Colour>
void SharpScaler::scaleSourceRow(int row, Colour colour) {
  const size_t source = size_t(row) * sourceWidth;
  uint32_t* scaled = scaledRows_.data() + size_t(row) * size_t(width_);
  for (int x = 0; x < width_; ++x) {
    const Tap tap = columns_[size_t(x)];
    const uint32_t c = colour(source + tap.at);
    scaled[x] = tap.weight == 0 ? c : blend(c, colour(source + tap.at + 1), tap.weight);
  }
}

SharpScaler::Rows SharpScaler::draw(const uint8_t* pixels, const uint32_t* colours, uint8_t* out, int pitch) {
  const bool all = !valid_ || !lastValues_.empty() ||
                   std::memcmp(colours, lastColours_.data(), sizeof lastColours_) != 0;
  std::array<bool, sourceHeight> changed{};
  for (int r = 0; r < sourceHeight; ++r) {
    const size_t at = size_t(r) * sourceWidth;
    changed[size_t(r)] = all || std::memcmp(pixels + at, lastPixels_.data() + at, sourceWidth) != 0;
    if (changed[size_t(r)]) scaleSourceRow(r, [&](size_t i) { return colours[pixels[i]]; });
  }
  std::memcpy(lastPixels_.data(), pixels, lastPixels_.size());
  std::memcpy(lastColours_.data(), colours, sizeof lastColours_);
  lastValues_.clear();
  valid_ = true;
  return scaleRows(changed, out, pitch);
}

SharpScaler::Rows SharpScaler::draw(const uint32_t* pixels, uint8_t* out, int pitch) {
  const bool all = !valid_ || lastValues_.empty();
  lastValues_.resize(size_t(sourceWidth) * sourceHeight);
  std::array<bool, sourceHeight> changed{};
  for (int r = 0; r < sourceHeight; ++r) {
    const size_t at = size_t(r) * sourceWidth;
    changed[size_t(r)] = all || std::memcmp(pixels + at, lastValues_.data() + at, sourceWidth * sizeof(uint32_t)) != 0;
    if (changed[size_t(r)]) scaleSourceRow(r, [&](size_t i) { return pixels[i]; });
  }
  std::memcpy(lastValues_.data(), pixels, lastValues_.size() * sizeof(uint32_t));
  valid_ = true;
  return scaleRows(changed, out, pitch);
}

SharpScaler::Rows SharpScaler::scaleRows(const std::array<bool, sourceHeight>& changed, uint8_t* out, int pitch) {
  Rows written{height_, 0};
  for (int y = 0; y < height_; ++y) {
    const Tap tap = rows_[size_t(y)];
    if (!changed[tap.at] && !(tap.weight != 0 && changed[tap.at + 1u])) continue;
    auto* row = reinterpret_cast<uint32_t*>(out + std::ptrdiff_t(y) * pitch);
    const uint32_t* a = scaledRows_.data() + size_t(tap.at) * size_t(width_);
    if (tap.weight == 0) {
      std::memcpy(row, a, size_t(width_) * sizeof(uint32_t));
    } else {
      const uint32_t* b = a + width_;
      for (int x = 0; x < width_; ++x) row[x] = blend(a[x], b[x], tap.weight);
    }
    written.first = std::min(written.first, y);
    written.end = y + 1;
  }
  if (written.end == 0) written.first = 0;
  return written;
}
