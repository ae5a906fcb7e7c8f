// Indexed PNG output through libpng.
#include "platform/png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

// The palette holds 256 entries of three bytes (red, green, blue), and `pixels` holds `height`
// rows of `width` palette indices, one byte each, with no padding between rows.
bool writeIndexedPng(const std::string& path, const uint8_t* pixels, int width, int height,
                     const std::array<uint8_t, 768>& palette, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports an encoding error by jumping back to this setjmp, so a later failure lands here
  // too. It shares the cleanup with a failed create: the structs are destroyed, the file is closed
  // and the error is set.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    error = "cannot write " + path + ": PNG encoding failed";
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[256];
  for (int i = 0; i < 256; ++i) {
    // Each palette entry goes through dacTo8Bit one channel at a time, giving all 256 colours of
    // the PLTE chunk.
    colours[i].red = dacTo8Bit(palette[size_t(i) * 3]);
    colours[i].green = dacTo8Bit(palette[size_t(i) * 3 + 1]);
    colours[i].blue = dacTo8Bit(palette[size_t(i) * 3 + 2]);
  }
  png_set_PLTE(png, info, colours, 256);
  png_write_info(png, info);
  // png_write_row takes a non-const pointer, so the cast is needed. Row y starts y * width bytes
  // into the buffer.
  for (int y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(pixels + size_t(y) * size_t(width)));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // fclose can still fail while writing out buffered data, so a file that looked written is
  // reported as an error.
  if (std::fclose(file) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  return true;
}
