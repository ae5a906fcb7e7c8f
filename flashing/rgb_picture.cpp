// The scanned-out picture as 8-bit colours, and blends of two pictures (see rgb_picture.h).
#include "flashing/rgb_picture.h"

#include "outputs/png_writer.h"

// Text mode gives an all-black picture.
void scanoutToRgb(const Scanout& scanout, RgbPicture& out) {
  if (!scanout.graphics) {
    out.fill(0);
    return;
  }
  // All 256 palette entries are converted once per scanout, so each pixel only indexes its three
  // bytes.
  std::array<uint8_t, 768> colours;
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = dacTo8Bit(scanout.palette[i]);
  for (size_t i = 0; i < size_t(picturePixels); ++i) {
    const uint8_t* c = &colours[size_t(scanout.pixels[i]) * 3];
    out[i * 3] = c[0];
    out[i * 3 + 1] = c[1];
    out[i * 3 + 2] = c[2];
  }
}

// Adding 128 rounds to nearest: from 0 to 255 at weight 128 gives (32640 + 128) >> 8 = 128. Weight
// 0 gives `from` and 256 gives `to`.
void blendPictures(const RgbPicture& from, const RgbPicture& to, int weight, RgbPicture& out) {
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = uint8_t((int(from[i]) * (256 - weight) + int(to[i]) * weight + 128) >> 8);
  }
}

void lessRed(const RgbPicture& from, int weight, RgbPicture& out) {
  for (size_t i = 0; i < size_t(picturePixels); ++i) {
    const int r = from[i * 3], g = from[i * 3 + 1], b = from[i * 3 + 2];
    // Pixels that are not reddish are copied unchanged.
    if (r <= g + b) {
      out[i * 3] = uint8_t(r), out[i * 3 + 1] = uint8_t(g), out[i * 3 + 2] = uint8_t(b);
      continue;
    }
    // The weights sum to 256, so a grey pixel's luma is its own value, for example 255 for white.
    const int grey = (r * 54 + g * 183 + b * 19 + 128) >> 8;
    out[i * 3] = uint8_t((r * (256 - weight) + grey * weight + 128) >> 8);
    out[i * 3 + 1] = uint8_t((g * (256 - weight) + grey * weight + 128) >> 8);
    out[i * 3 + 2] = uint8_t((b * (256 - weight) + grey * weight + 128) >> 8);
  }
}
