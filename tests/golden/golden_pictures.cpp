// The golden check's pictures, read, written and compared through libpng (see golden_pictures.h).
#include "golden/golden_pictures.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

// Stores libpng's message in the string that encodePng passes as the error pointer, then jumps
// back to the setjmp in encodePng; libpng requires that an error handler never return.
void onPngError(png_structp png, png_const_charp message) {
  *static_cast<std::string*>(png_get_error_ptr(png)) = message;
  png_longjmp(png, 1);
}

// Warnings are dropped: they neither fail the encoding nor get printed.
void onPngWarning(png_structp, png_const_charp) {}

// Appends each chunk libpng emits to the vector given to png_set_write_fn, so the whole file is
// built in memory before anything reaches disk.
void onPngWrite(png_structp png, png_bytep data, size_t size) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + size);
}

void onPngFlush(png_structp) {}

// A PNG in memory at zlib's highest level: rows of palette indices (one a byte, packed to `depth`
// bits) when `palette` has colours, of red, green and blue otherwise.
bool encodePng(const std::vector<png_bytep>& rows, png_uint_32 width, int depth, const std::vector<png_color>& palette,
               int filters, int strategy, std::vector<uint8_t>& bytes, std::string& message) {
  // Cleared so that a failed or repeated encoding never leaves earlier bytes in front of the new
  // file.
  bytes.clear();
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &message, onPngError, onPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // setjmp returns 0 on the first pass and nonzero when onPngError jumps back. If creating a
  // struct failed instead, no handler ran and `message` is still empty, hence the fallback text.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    if (message.empty()) message = "out of memory";
    return false;
  }
  png_set_write_fn(png, &bytes, onPngWrite, onPngFlush);
  // The height is the number of row pointers given.
  png_set_IHDR(png, info, width, png_uint_32(rows.size()), depth,
               palette.empty() ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!palette.empty()) png_set_PLTE(png, info, palette.data(), int(palette.size()));
  png_set_compression_level(png, Z_BEST_COMPRESSION);
  png_set_compression_mem_level(png, MAX_MEM_LEVEL);
  png_set_compression_strategy(png, strategy);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
  png_write_info(png, info);
  // Must follow png_write_info: rows keep one index per byte, and libpng packs them into 1, 2 or 4
  // bits.
  if (depth < 8) png_set_packing(png);
  // The cast only fits libpng's non-const parameter type; the rows are read, not written.
  png_write_image(png, const_cast<png_bytepp>(rows.data()));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// Packs pixel i as 0xRRGGBB, so sorting the numbers orders colours by red, then green, then blue;
// for example, (1, 2, 3) gives 0x010203.
uint32_t colourAt(const RgbPicture& picture, size_t i) {
  return uint32_t(picture.rgb[i * 3]) << 16 | uint32_t(picture.rgb[i * 3 + 1]) << 8 | picture.rgb[i * 3 + 2];
}

std::string sizeText(const RgbPicture& picture) {
  return std::to_string(picture.width) + "x" + std::to_string(picture.height);
}

}  // namespace

bool readRgbPng(const std::string& path, RgbPicture& picture, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str())) {
    // Asking for PNG_FORMAT_RGB makes libpng convert any colour type or depth to 8-bit red, green
    // and blue.
    image.format = PNG_FORMAT_RGB;
    picture.width = int(image.width);
    picture.height = int(image.height);
    // The size is taken after the format is set, so it comes to width × height × 3 bytes.
    picture.rgb.assign(PNG_IMAGE_SIZE(image), 0);
    if (png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) return true;
  }
  // Reached on either failure; image.message holds libpng's reason.
  error = "cannot read " + path + ": " + image.message;
  png_image_free(&image);
  return false;
}

bool writeSmallPng(const std::string& path, const RgbPicture& picture, std::string& error) {
  // Negative sizes clamp to 0, so the next check rejects them as empty.
  const size_t width = size_t(std::max(picture.width, 0)), height = size_t(std::max(picture.height, 0));
  const size_t pixels = width * height;
  if (pixels == 0 || picture.rgb.size() != pixels * 3) {
    error = "cannot write " + path + ": not a picture of " + sizeText(picture);
    return false;
  }
  std::vector<uint32_t> colours(pixels);
  for (size_t i = 0; i < pixels; ++i) colours[i] = colourAt(picture, i);
  // Sorted and deduplicated, the palette is in colour order, and lower_bound below lands exactly
  // on each pixel's own entry.
  std::sort(colours.begin(), colours.end());
  colours.erase(std::unique(colours.begin(), colours.end()), colours.end());

  // The rows as libpng takes them: a palette index per byte (packed by libpng below 8 bits per
  // pixel), or red, green and blue.
  const bool indexed = colours.size() <= 256;
  // For example, 2 colours give 1 bit, 3 or 4 give 2 bits, 5 to 16 give 4 bits, and 17 or more
  // give 8 bits.
  const int depth = !indexed || colours.size() > 16 ? 8 : colours.size() > 4 ? 4 : colours.size() > 2 ? 2 : 1;
  std::vector<png_color> palette;
  std::vector<uint8_t> bytes;
  if (indexed) {
    for (uint32_t c : colours) palette.push_back({uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)});
    bytes.resize(pixels);
    for (size_t i = 0; i < pixels; ++i) {
      bytes[i] = uint8_t(std::lower_bound(colours.begin(), colours.end(), colourAt(picture, i)) - colours.begin());
    }
  } else {
    bytes = picture.rgb;
  }
  std::vector<png_bytep> rows(height);
  for (size_t y = 0; y < height; ++y) rows[y] = bytes.data() + y * width * (indexed ? 1 : 3);

  // Unfiltered rows suit most of the show's pictures; smooth gradients come out smaller with
  // filters chosen row by row, so both are tried and the smaller kept.
  std::vector<uint8_t> file, other;
  std::string message;
  // Both encodings must succeed. Through ||, a failure of the first skips the second, and
  // `message` then holds the first one's reason.
  if (!encodePng(rows, png_uint_32(width), depth, palette, PNG_FILTER_NONE, Z_DEFAULT_STRATEGY, file, message) ||
      !encodePng(rows, png_uint_32(width), depth, palette, PNG_ALL_FILTERS, Z_FILTERED, other, message)) {
    error = "cannot write " + path + ": " + message;
    return false;
  }
  // On equal sizes the unfiltered file is kept.
  if (other.size() < file.size()) file.swap(other);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
  out.close();
  // Checking after close also catches a failed flush; the partial file is removed.
  if (!out) {
    std::remove(path.c_str());
    error = "cannot write " + path;
    return false;
  }
  return true;
}

// The loop runs over `expected`'s pixels and indexes `actual` the same way, so both pictures must
// be the same size.
RgbPicture differencePicture(const RgbPicture& expected, const RgbPicture& actual, size_t& differing) {
  RgbPicture out = expected;
  differing = 0;
  for (size_t i = 0; i * 3 < out.rgb.size(); ++i) {
    uint8_t* p = &out.rgb[i * 3];
    if (std::equal(p, p + 3, &actual.rgb[i * 3])) {
      // Grey at up to 40% brightness: the picture stays recognisable and never looks magenta.
      const auto grey = uint8_t((p[0] * 77 + p[1] * 150 + p[2] * 29) / 256 * 2 / 5);
      p[0] = p[1] = p[2] = grey;
    } else {
      p[0] = 255, p[1] = 0, p[2] = 255;
      ++differing;
    }
  }
  return out;
}

std::string comparePngPictures(const std::string& expectedPath, const std::string& actualPath,
                               const std::string& outPrefix) {
  RgbPicture expected, actual;
  std::string error;
  // The actual picture is read first, so a missing shot is reported before a missing golden file.
  if (!readRgbPng(actualPath, actual, error)) return error;
  if (!readRgbPng(expectedPath, expected, error)) return error;

  const std::string actualCopy = outPrefix + ".actual.png";
  const std::string differencePath = outPrefix + ".difference.png";
  std::error_code ignored;
  // Errors are ignored here; a write that then fails reports its own reason.
  std::filesystem::create_directories(std::filesystem::path(outPrefix).parent_path(), ignored);
  if (actual.width != expected.width || actual.height != expected.height) {
    // Only the actual copy is written, since differencePicture needs equal sizes.
    const std::string where = writeSmallPng(actualCopy, actual, error) ? "actual picture: " + actualCopy : error;
    return "the picture is " + sizeText(actual) + ", " + expectedPath + " is " + sizeText(expected) + "; " + where;
  }
  size_t differing = 0;
  const RgbPicture difference = differencePicture(expected, actual, differing);
  // Identical pictures write no files.
  if (differing == 0) return "";
  std::string message = std::to_string(differing) + " of " + std::to_string(actual.rgb.size() / 3) +
                        " pixels differ from " + expectedPath;
  message += writeSmallPng(actualCopy, actual, error) ? "; actual picture: " + actualCopy : "; " + error;
  message += writeSmallPng(differencePath, difference, error)
                 ? "; difference picture (differing pixels in magenta): " + differencePath
                 : "; " + error;
  return message;
}
