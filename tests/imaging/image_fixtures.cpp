/*
 * Builds in-memory test images and encoded files. Pictures are TPixelStore words in 0xAARRGGBB
 * form. The PNG and JPEG writers read those words through libpng and libjpeg as little-endian
 * bytes in blue, green, red, alpha order, and their grey layouts keep only the green byte. BMP
 * files are assembled byte by byte from a TBmpSpec, whose pixel bytes callers usually produce
 * first with PackRows and then wrap with MakeBmp.
 */
#include "imaging/image_fixtures.h"

#include <cstdio>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <stdexcept>

namespace vel::test {

TPixelStore Picture(int32_t width, int32_t height, std::initializer_list<uint32_t> pixels) {
  TPixelStore store(width, height);
  // The list must hold exactly width times height words; a short or long list throws rather than
  // leaving pixels unset.
  if (pixels.size() != store.pixels.size()) throw std::invalid_argument("pixel count");
  std::copy(pixels.begin(), pixels.end(), store.pixels.begin());
  return store;
}

TPixelStore PhotoLike(int32_t width, int32_t height, bool withAlpha) {
  TPixelStore store(width, height);
  // The seed is fixed at 7 and there is one draw per pixel in row order, so the same size always
  // gives the same picture.
  std::mt19937 random(7);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t noise = random() % 16;
      // Each channel ramps from 0 at one edge to 240 at the other, leaving room for noise of 0 to
      // 15 below 255. The max with 1 keeps a one-pixel-wide picture from dividing by zero.
      // Example: width 5 and x 4 give 4 * 240 / 4 = 240.
      const uint32_t r = std::min<uint32_t>(255, uint32_t(x * 240 / std::max(width - 1, 1)) + noise);
      const uint32_t g = std::min<uint32_t>(255, uint32_t(y * 240 / std::max(height - 1, 1)) + noise);
      // Blue ramps along the diagonal and reaches 240 at the bottom-right corner, where x + y
      // equals width + height - 2.
      const uint32_t b = std::min<uint32_t>(255, uint32_t((x + y) * 240 / std::max(width + height - 2, 1)) + noise);
      // Alpha repeats a pattern over 0..255, so both ends and values between occur; without alpha
      // every pixel is opaque.
      const uint32_t a = withAlpha ? uint32_t((x * 7 + y * 3) & 255) : 255u;
      store.Row(y)[x] = a << 24 | r << 16 | g << 8 | b;
    }
  return store;
}

std::vector<uint8_t> MakePng(const TPixelStore& picture, TPngLayout layout) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = uint32_t(picture.width);
  image.height = uint32_t(picture.height);
  std::vector<uint8_t> buffer;
  std::vector<uint8_t> colourMap;
  const size_t count = picture.pixels.size();
  switch (layout) {
  case TPngLayout::Rgba:
  case TPngLayout::Rgb: {
    const bool alpha = layout == TPngLayout::Rgba;
    // The bytes written below come in blue, green, red(, alpha) order, which is the order the BGR
    // formats expect.
    image.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    for (uint32_t p : picture.pixels) {
      buffer.insert(buffer.end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16)});
      if (alpha) buffer.push_back(uint8_t(p >> 24));
    }
    break;
  }
  case TPngLayout::Grey:
  case TPngLayout::GreyAlpha: {
    const bool alpha = layout == TPngLayout::GreyAlpha;
    image.format = alpha ? PNG_FORMAT_GA : PNG_FORMAT_GRAY;
    for (uint32_t p : picture.pixels) {
      // Grey keeps only the green byte; red and blue are dropped.
      buffer.push_back(uint8_t(p >> 8));
      if (alpha) buffer.push_back(uint8_t(p >> 24));
    }
    break;
  }
  case TPngLayout::PaletteWithTransparency: {
    // One palette entry per pixel (the fixtures are tiny).
    image.format = PNG_FORMAT_BGRA | PNG_FORMAT_FLAG_COLORMAP;
    // Each pixel's index below is its position in the picture, stored as a single byte.
    image.colormap_entries = uint32_t(count);
    for (size_t i = 0; i < count; ++i) {
      const uint32_t p = picture.pixels[i];
      // Colour map entries use the same BGRA byte order as the image format.
      colourMap.insert(colourMap.end(), {uint8_t(p), uint8_t(p >> 8), uint8_t(p >> 16), uint8_t(p >> 24)});
      buffer.push_back(uint8_t(i));
    }
    break;
  }
  }
  png_alloc_size_t size = 0;
  // The first call passes no memory, so libpng only reports the size it needs. The second call
  // writes into a buffer of that size. A row stride of 0 lets libpng derive the stride from width
  // and format.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, buffer.data(), 0,
                                 colourMap.empty() ? nullptr : colourMap.data()))
    throw std::runtime_error(image.message);
  std::vector<uint8_t> file(size);
  if (!png_image_write_to_memory(&image, file.data(), &size, 0, buffer.data(), 0,
                                 colourMap.empty() ? nullptr : colourMap.data()))
    throw std::runtime_error(image.message);
  // The second call sets size to the bytes actually written, which trims the vector to the file.
  file.resize(size);
  return file;
}

std::vector<uint8_t> MakeJpeg(const TPixelStore& picture, bool grey, int quality, bool progressive) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr error;
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  // Because out starts null, jpeg_mem_dest allocates the output buffer itself; it is copied out
  // and released with free at the end.
  jpeg_mem_dest(&cinfo, &out, &outSize);
  cinfo.image_width = JDIMENSION(picture.width);
  cinfo.image_height = JDIMENSION(picture.height);
  cinfo.input_components = grey ? 1 : 4;
  // The input colour space must be set before jpeg_set_defaults, which picks the file's colour
  // space from it. JCS_EXT_BGRX reads each 4-byte word as blue, green, red and an ignored byte, so
  // colour rows pass straight from the store and alpha is dropped.
  cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_EXT_BGRX;
  jpeg_set_defaults(&cinfo);
  // TRUE forces baseline-compatible quantisation tables.
  jpeg_set_quality(&cinfo, quality, TRUE);
  if (progressive) jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> greyRow(size_t(picture.width));
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint32_t* row = picture.Row(int32_t(cinfo.next_scanline));
    JSAMPROW pointer;
    if (grey) {
      // Grey rows are rebuilt for each scanline from the green byte, reusing one buffer.
      for (int32_t x = 0; x < picture.width; ++x) greyRow[size_t(x)] = uint8_t(row[x] >> 8);
      pointer = greyRow.data();
    } else {
      pointer = reinterpret_cast<JSAMPROW>(const_cast<uint32_t*>(row));
    }
    jpeg_write_scanlines(&cinfo, &pointer, 1);
  }
  jpeg_finish_compress(&cinfo);
  // The bytes are copied out before jpeg_destroy_compress, and out is freed only after it.
  std::vector<uint8_t> file(out, out + outSize);
  jpeg_destroy_compress(&cinfo);
  std::free(out);
  return file;
}

namespace {
// Little-endian, as BMP stores its header fields.
void Put16(std::vector<uint8_t>& out, uint32_t v) { out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Put32(std::vector<uint8_t>& out, uint32_t v) {
  out.insert(out.end(), {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)});
}
} // namespace

std::vector<uint8_t> MakeBmp(const TBmpSpec& spec) {
  std::vector<uint8_t> info;
  Put32(info, spec.infoSize);
  // A 12-byte header has 16-bit width and height and no compression, size or colour fields.
  if (spec.infoSize == 12) {
    Put16(info, uint32_t(spec.width));
    Put16(info, uint32_t(spec.height));
    Put16(info, 1);
    Put16(info, spec.bits);
  } else {
    Put32(info, uint32_t(spec.width));
    Put32(info, uint32_t(spec.height));
    Put16(info, 1);
    Put16(info, spec.bits);
    Put32(info, spec.compression);
    // The image size field is the byte count of the pixel data as given, whatever the compression.
    Put32(info, uint32_t(spec.pixels.size()));
    Put32(info, 2835); // 72 dpi
    Put32(info, 2835);
    Put32(info, spec.coloursUsed);
    Put32(info, 0);
    // Bit fields lie inside a larger header, or follow a 40-byte one.
    for (uint32_t m : spec.masks) Put32(info, m);
    // With a 40-byte header the masks stay after it and grow info past 40. With a larger header
    // they land at byte 40 inside it, and the rest is zero-filled up to infoSize. Example: a
    // 108-byte header with four masks holds 56 bytes before this pad.
    if (info.size() < spec.infoSize) info.resize(spec.infoSize, 0);
  }
  for (uint32_t c : spec.palette) {
    info.insert(info.end(), {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16)});
    // Entries are written blue, green, red from 0x00RRGGBB, plus a fourth zero byte except after a
    // 12-byte header.
    if (spec.infoSize != 12) info.push_back(0);
  }
  std::vector<uint8_t> file{'B', 'M'};
  // Pixel data starts after the 14-byte file header, the info header, any masks and the palette.
  // Example: a 40-byte header with no masks or palette gives 54.
  const uint32_t offset = uint32_t(14 + info.size());
  // The file size field comes first, then the two reserved 16-bit fields written as one zero word.
  Put32(file, uint32_t(offset + spec.pixels.size()));
  Put32(file, 0);
  Put32(file, offset);
  file.insert(file.end(), info.begin(), info.end());
  file.insert(file.end(), spec.pixels.begin(), spec.pixels.end());
  return file;
}

std::vector<uint8_t> PackRows(uint16_t bits, const std::vector<std::vector<uint32_t>>& rows) {
  std::vector<uint8_t> out;
  for (const auto& row : rows) {
    std::vector<uint8_t> bytes;
    if (bits < 8) {
      // Room for ceil(samples × bits / 8) bytes, all starting at zero so the samples can be ORed
      // in.
      bytes.assign((row.size() * bits + 7) / 8, 0);
      for (size_t x = 0; x < row.size(); ++x) {
        const size_t bit = x * bits;
        // Samples narrower than a byte are packed from the most significant bit. Example with 4
        // bits: x 0 shifts by 4 into the high nibble, and x 1 sits at bit 4, shifts by 0 and fills
        // the low nibble.
        bytes[bit / 8] |= uint8_t(row[x] << (8 - bits - bit % 8));
      }
    } else {
      // Wider samples are stored little-endian with bits / 8 bytes each, so 24 bits keeps the low
      // three bytes of each word.
      for (uint32_t v : row)
        for (int b = 0; b < bits / 8; ++b) bytes.push_back(uint8_t(v >> (8 * b)));
    }
    while (bytes.size() % 4) bytes.push_back(0);
    // Each row is padded to a multiple of 4 bytes before the next row follows.
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

} // namespace vel::test
