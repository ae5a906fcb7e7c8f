// PNG output through libpng (indexed, or 8-bit RGB for reduced flashing's blended pictures). The file is written aside and renamed into place when
// complete (see output_file.h); libpng's messages come back here instead of going to stderr,
// so a failure is one line that names the file and the reason.
#include "outputs/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstring>

#include "outputs/output_file.h"

namespace {

struct PngTarget {
  OutputFile file;
  std::string message;  // libpng's own, when the failure is not a write
};

void onPngError(png_structp png, png_const_charp message) {
  static_cast<PngTarget*>(png_get_error_ptr(png))->message = message;
  png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

void onPngWrite(png_structp png, png_bytep data, size_t size) {
  auto* target = static_cast<PngTarget*>(png_get_io_ptr(png));
  if (!target->file.write(data, size)) png_error(png, "write failed");
}

void onPngFlush(png_structp) {}


// Writes 8-bit rows: indices through `palette` (256 8-bit colours), or red, green, blue without one.
bool writePng(const std::string& path, const uint8_t* pixels, int width, int height, const png_color* palette,
              std::string& error) {
  PngTarget target;
  std::string reason;
  if (!target.file.open(path, reason)) {
    error = "cannot write " + path + ": " + reason;
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &target, onPngError, onPngWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    const int failure = target.file.failure();
    error = "cannot write " + path + ": " +
            (failure                  ? std::string(std::strerror(failure))
             : target.message.empty() ? "out of memory"
                                      : target.message);
    target.file.discard();
    return false;
  }
  png_set_write_fn(png, &target, onPngWrite, onPngFlush);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
               palette ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (palette) png_set_PLTE(png, info, palette, 256);
  png_write_info(png, info);
  const size_t stride = size_t(width) * (palette ? 1 : 3);
  for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(pixels + size_t(y) * stride));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (!target.file.commit(reason)) {
    error = "cannot write " + path + ": " + reason;
    return false;
  }
  return true;
}

}  // namespace

bool writeIndexedPng(const std::string& path, const uint8_t* pixels, int width, int height,
                     const std::array<uint8_t, 768>& palette, std::string& error) {
  png_color colours[256];
  for (int i = 0; i < 256; ++i) {
    colours[i].red = dacTo8Bit(palette[size_t(i) * 3]);
    colours[i].green = dacTo8Bit(palette[size_t(i) * 3 + 1]);
    colours[i].blue = dacTo8Bit(palette[size_t(i) * 3 + 2]);
  }
  return writePng(path, pixels, width, height, colours, error);
}

bool writeRgbPng(const std::string& path, const uint8_t* pixels, int width, int height, std::string& error) {
  return writePng(path, pixels, width, height, nullptr, error);
}
