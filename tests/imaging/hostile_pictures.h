#pragma once
// Small files that declare a 16384 x 16384 picture they cannot hold, and
// JPEGs that repeat a scan, for the tests and the benchmark of the decoders'
// bounds.
#include "base/stream.h"
#include "imaging/image/argb_image.h"
#include "imaging/image/image_codecs.h"
#include "support/abmp_writer.h"

#include <cstdio> // before jpeglib.h, which uses FILE
#include <cstdlib>
#include <jpeglib.h>
#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vel::test {

constexpr uint32_t kHostileSide = 16384;

inline void PutLE(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(uint8_t(value >> (8 * i)));
}

inline void PutBE(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(value >> shift));
}

// File and info headers of a bottom-up BMP; the pixels start after `palette`
// four-byte entries.
inline std::vector<uint8_t> BmpHeaders(uint32_t width, uint32_t height, uint16_t bits, uint32_t compression,
                                       uint32_t palette, uint32_t dataSize) {
  std::vector<uint8_t> out{'B', 'M'};
  const uint32_t offset = 54 + palette * 4;
  PutLE(out, offset + dataSize, 4);
  PutLE(out, 0, 4);
  PutLE(out, offset, 4);
  for (uint32_t v : {40u, width, height}) PutLE(out, v, 4);
  PutLE(out, 1, 2);
  PutLE(out, bits, 2);
  for (uint32_t v : {compression, dataSize, 0u, 0u, palette, 0u}) PutLE(out, v, 4);
  out.resize(offset, 0x40);
  return out;
}

// 1,080 bytes: an 8-bit palette and RLE data that ends the picture at once.
inline std::vector<uint8_t> HostileRle8Bmp() {
  std::vector<uint8_t> out = BmpHeaders(kHostileSide, kHostileSide, 8, 1, 256, 2);
  out.insert(out.end(), {0, 1});
  return out;
}

// The RLE4 form of the same.
inline std::vector<uint8_t> HostileRle4Bmp() {
  std::vector<uint8_t> out = BmpHeaders(kHostileSide, kHostileSide, 4, 2, 16, 2);
  out.insert(out.end(), {0, 1});
  return out;
}

// 54 bytes: the headers of a 24-bit picture and no pixels.
inline std::vector<uint8_t> HostileHeaderOnlyBmp() { return BmpHeaders(kHostileSide, kHostileSide, 24, 0, 0, 0); }

inline void PutPngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  PutBE(out, uint32_t(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  PutBE(out, uint32_t(crc32(0, body.data(), uInt(body.size()))));
}

// A valid PNG signature, header and checksums, with one row of data.
inline std::vector<uint8_t> HostilePng() {
  std::vector<uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  PutBE(header, kHostileSide);
  PutBE(header, kHostileSide);
  header.insert(header.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA, not interlaced
  PutPngChunk(out, "IHDR", header);
  std::vector<uint8_t> row(1 + kHostileSide * 4, 0);
  std::vector<uint8_t> packed(compressBound(uLong(row.size())));
  uLongf packedSize = uLongf(packed.size());
  compress2(packed.data(), &packedSize, row.data(), uLong(row.size()), 9);
  packed.resize(packedSize);
  PutPngChunk(out, "IDAT", packed);
  PutPngChunk(out, "IEND", {});
  return out;
}

// An 8 x 8 grey baseline JPEG whose frame header claims the hostile size.
inline std::vector<uint8_t> HostileJpeg() {
  TPixelStore grey(8, 8);
  for (uint32_t& p : grey.pixels) p = 0xFF808080u;
  TMemoryStream stream;
  EncodeJpegStream(grey, stream, 50);
  std::vector<uint8_t> out = stream.TakeBytes();
  for (size_t i = 0; i + 9 < out.size(); ++i)
    if (out[i] == 0xFF && out[i + 1] == 0xC0) {
      for (size_t at : {i + 5, i + 7}) {
        out[at] = uint8_t(kHostileSide >> 8);
        out[at + 1] = uint8_t(kHostileSide);
      }
      break;
    }
  return out;
}

// A flat grey progressive JPEG of side x side whose last scan (a refinement
// of the AC coefficients, a few bytes) is repeated until the picture starts
// `scans` scans; libjpeg's own progression gives it six.
inline std::vector<uint8_t> RepeatedScanJpeg(uint32_t side, int scans) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr error;
  cinfo.err = jpeg_std_error(&error);
  jpeg_create_compress(&cinfo);
  unsigned char* encoded = nullptr;
  unsigned long encodedSize = 0;
  jpeg_mem_dest(&cinfo, &encoded, &encodedSize);
  cinfo.image_width = side;
  cinfo.image_height = side;
  cinfo.input_components = 1;
  cinfo.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(side, 0x80);
  JSAMPROW pointer = row.data();
  while (cinfo.next_scanline < cinfo.image_height) jpeg_write_scanlines(&cinfo, &pointer, 1);
  jpeg_finish_compress(&cinfo);
  std::vector<uint8_t> out(encoded, encoded + encodedSize);
  jpeg_destroy_compress(&cinfo);
  std::free(encoded);
  // Stuffed entropy data never holds a marker, so the last FF DA starts the last scan.
  size_t last = 0;
  int found = 0;
  for (size_t i = 0; i + 1 < out.size(); ++i)
    if (out[i] == 0xFF && out[i + 1] == 0xDA) {
      last = i;
      ++found;
    }
  const std::vector<uint8_t> scan(out.begin() + ptrdiff_t(last), out.end() - 2); // up to the end marker
  for (; found < scans; ++found) out.insert(out.end() - 2, scan.begin(), scan.end());
  return out;
}

// A ".b" animation holding `count` copies of the hostile RLE8 BMP as its pictures.
inline std::vector<uint8_t> HostileAnimation(int count) {
  TABMPSpec spec;
  spec.motions.push_back({"main", {TABMPLayerSpec{}}});
  for (int i = 0; i < count; ++i) spec.pictures.push_back({"p" + std::to_string(i), 0, HostileRle8Bmp()});
  return WriteABMP(spec);
}

} // namespace vel::test
