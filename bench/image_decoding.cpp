// Decoding a 1280 x 720 PNG and JPEG into a picture, each beside libpng and
// libjpeg-turbo decoding the same file alone with the same output format.
#include "base/stream.h"
#include "imaging/image/image_codecs.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int32_t kWidth = 1280, kHeight = 720;

// Smooth shapes and gradients with a little noise and soft alpha, like a
// character picture over a transparent background.
const vel::TPixelStore& Frame() {
  // Built on the first call and kept, so every decoder here reads files made from the same pixels;
  // the fixed seed 3 makes the noise the same on every run.
  static const vel::TPixelStore frame = [] {
    vel::TPixelStore store(kWidth, kHeight);
    std::mt19937 rng(3);
    for (int32_t y = 0; y < kHeight; ++y)
      for (int32_t x = 0; x < kWidth; ++x) {
        const int32_t dx = x - kWidth / 2, dy = y - kHeight / 2;
        // d is the squared distance from the centre over 256, and alpha is 1200 - d clamped to
        // 0..255: 255 at the centre (d = 0), 200 at d = 1000, and 0 at a corner, where (640² +
        // 360²) / 256 = 2106.
        const int32_t d = (dx * dx + dy * dy) / 256;
        const uint32_t a = uint32_t(std::clamp(1200 - d, 0, 255));
        // Red steps up every 5 columns and green every 3 rows, each with 0..5 of noise, wrapped
        // into one byte by the mask.
        const uint32_t r = uint32_t((x / 5 + rng() % 6) & 255), g = uint32_t((y / 3 + rng() % 6) & 255);
        const uint32_t b = uint32_t((d + rng() % 6) & 255);
        // Packed as one 32-bit word with alpha in the top byte, then red, green and blue.
        store.Row(y)[x] = a << 24 | r << 16 | g << 8 | b;
      }
    return store;
  }();
  return frame;
}

const Bytes& PngFile() {
  static const Bytes file = [] {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kWidth;
    image.height = kHeight;
    image.format = PNG_FORMAT_BGRA;
    png_alloc_size_t size = 0;
    // The first call passes no buffer and only stores the needed size; the second call writes the
    // PNG and may lower size to what it used.
    png_image_write_to_memory(&image, nullptr, &size, 0, Frame().pixels.data(), 0, nullptr);
    Bytes out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, Frame().pixels.data(), 0, nullptr))
      throw std::runtime_error(image.message);
    // Trims the buffer to the bytes actually written.
    out.resize(size);
    return out;
  }();
  return file;
}

const Bytes& JpegFile() {
  static const Bytes file = [] {
    vel::TMemoryStream out;
    // Uses the engine's own encoder at quality 90, so both JPEG cases below decode exactly this
    // file.
    vel::EncodeJpegStream(Frame(), out, 90);
    return out.TakeBytes();
  }();
  return file;
}

void Done(benchmark::State& state, size_t fileSize) {
  // Items are pixels, so the rate reads as pixels per second; file_bytes lets the PNG and JPEG
  // sizes be compared.
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
  state.counters["file_bytes"] = double(fileSize);
}

void BM_DecodePngStream(benchmark::State& state) {
  vel::TMemoryStream stream(PngFile());
  for (auto _ : state) {
    // The stream is built once outside the loop, so it is rewound each time to decode the file
    // from its first byte.
    stream.SetPosition(0);
    auto store = vel::DecodePngStream(stream);
    benchmark::DoNotOptimize(store->pixels.data());
  }
  Done(state, PngFile().size());
}
BENCHMARK(BM_DecodePngStream)->Unit(benchmark::kMillisecond);

struct TPngSource {
  const Bytes* bytes;
  size_t offset;
};

// libpng's read callback: copies the next count bytes from the cursor and moves the cursor on.
void ReadPng(png_structp png, png_bytep out, size_t count) {
  auto* source = static_cast<TPngSource*>(png_get_io_ptr(png));
  std::memcpy(out, source->bytes->data() + source->offset, count);
  source->offset += count;
}

void BM_LibpngAlone(benchmark::State& state) {
  for (auto _ : state) {
    // A new cursor and new libpng structs each iteration, so their setup is timed as part of the
    // decode.
    TPngSource source{&PngFile(), 0};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_read_fn(png, &source, ReadPng);
    png_read_info(png, info);
    // These transforms give 8 bits per channel, grey turned into colour, blue-first order and an
    // opaque fourth byte when the file has no alpha, so the output matches the engine's four-byte
    // pixels.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    // Must run after the transforms so that rowbytes counts the transformed pixels, 1280 × 4 =
    // 5120 bytes.
    png_read_update_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[rowBytes * kHeight]);
    std::vector<png_bytep> rows(kHeight);
    for (int32_t y = 0; y < kHeight; ++y) rows[size_t(y)] = pixels.get() + rowBytes * size_t(y);
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    benchmark::DoNotOptimize(pixels.get());
  }
  Done(state, PngFile().size());
}
BENCHMARK(BM_LibpngAlone)->Unit(benchmark::kMillisecond);

void BM_DecodeJpgStream(benchmark::State& state) {
  vel::TMemoryStream stream(JpegFile());
  for (auto _ : state) {
    auto store = vel::DecodeJpgStream(stream);
    benchmark::DoNotOptimize(store->pixels.data());
  }
  Done(state, JpegFile().size());
}
BENCHMARK(BM_DecodeJpgStream)->Unit(benchmark::kMillisecond);

void BM_LibjpegTurboAlone(benchmark::State& state) {
  for (auto _ : state) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr error;
    cinfo.err = jpeg_std_error(&error);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, JpegFile().data(), JpegFile().size());
    jpeg_read_header(&cinfo, TRUE);
    // JCS_EXT_BGRA is libjpeg-turbo's four-byte output; the fast DCT and the switched-off
    // upsampling and smoothing pick its quickest settings.
    cinfo.out_color_space = JCS_EXT_BGRA;
    cinfo.dct_method = JDCT_IFAST;
    cinfo.do_fancy_upsampling = FALSE;
    cinfo.do_block_smoothing = FALSE;
    jpeg_start_decompress(&cinfo);
    const size_t rowBytes = size_t(cinfo.output_width) * 4;
    std::unique_ptr<uint8_t[]> pixels(new uint8_t[rowBytes * cinfo.output_height]);
    while (cinfo.output_scanline < cinfo.output_height) {
      JSAMPROW rows[16];
      // Asks for up to 16 rows, fewer for the last batch; jpeg_read_scanlines may return fewer
      // still, and the loop goes by output_scanline, so any shortfall is read on the next pass.
      const JDIMENSION count = std::min<JDIMENSION>(16, cinfo.output_height - cinfo.output_scanline);
      for (JDIMENSION i = 0; i < count; ++i) rows[i] = pixels.get() + rowBytes * (cinfo.output_scanline + i);
      jpeg_read_scanlines(&cinfo, rows, count);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(pixels.get());
  }
  Done(state, JpegFile().size());
}
BENCHMARK(BM_LibjpegTurboAlone)->Unit(benchmark::kMillisecond);

} // namespace
