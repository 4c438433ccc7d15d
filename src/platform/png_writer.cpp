/*
 * Writes a 0xAARRGGBB pixel buffer as an 8-bit RGB PNG. WritePng packs the pixels into RGB rows
 * and opens the file, then WriteRows drives libpng. libpng's errors jump back to the setjmp in
 * WriteRows, so they end as false instead of printing or aborting.
 */
#include "platform/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>
#include <vector>

namespace vel {
namespace {

struct TFileCloser {
  void operator()(FILE* file) const { std::fclose(file); }
};

// libpng reports errors by longjmp to the set-up in WritePng; nothing it does
// must print or abort.
void OnPngError(png_structp png, png_const_charp) { std::longjmp(png_jmpbuf(png), 1); }
void OnPngWarning(png_structp, png_const_charp) {}

// Runs the libpng calls; kept free of objects with destructors, as longjmp skips them.
bool WriteRows(FILE* file, png_bytep* rows, int32_t width, int32_t height) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, OnPngError, OnPngWarning);
  if (!png)
    return false;
  png_infop info = png_create_info_struct(png);
  // The jump point is set before any libpng call that can fail. On an error, control comes back
  // here with a nonzero value and both structs are freed.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

} // namespace

bool WritePng(const std::filesystem::path& path, const uint32_t* pixels, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || !pixels)
    return false;
  // Three bytes per pixel, so a width of 640 gives 1920-byte rows.
  const size_t rowBytes = static_cast<size_t>(width) * 3;
  std::vector<png_byte> rgb(rowBytes * static_cast<size_t>(height));
  std::vector<png_bytep> rows(static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y) {
    png_bytep row = rgb.data() + rowBytes * static_cast<size_t>(y);
    rows[static_cast<size_t>(y)] = row;
    const uint32_t* src = pixels + static_cast<size_t>(width) * static_cast<size_t>(y);
    for (int32_t x = 0; x < width; ++x) {
      // For 0xFF336699 the row gets 0x33, 0x66, 0x99; the alpha byte is dropped.
      row[x * 3] = static_cast<png_byte>(src[x] >> 16);
      row[x * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
      row[x * 3 + 2] = static_cast<png_byte>(src[x]);
    }
  }
  std::unique_ptr<FILE, TFileCloser> file(std::fopen(path.c_str(), "wb"));
  if (!file)
    return false;
  const bool written = WriteRows(file.get(), rows.data(), width, height);
  // The result of fclose counts too, since buffered data can fail to reach the file only when it
  // closes.
  return std::fclose(file.release()) == 0 && written;
}

} // namespace vel
