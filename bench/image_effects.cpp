// Image effects, the JPEG row loader, motion-movie frames and the caches on
// an 800 x 600 picture, each beside a peer doing the same work: pixman's
// bilinear and box-filter scaling, libjpeg-turbo decoding the same file alone.
#include "base/stream.h"
#include "imaging/image/argb_image.h"
#include "imaging/image/caches.h"
#include "imaging/image/image_codecs.h"
#include "imaging/image/jpeg_loader.h"
#include "imaging/animation/motion_movie.h"
#include "support/motion_movie_writer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <jpeglib.h>
#include <pixman.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
constexpr int32_t kWidth = 800, kHeight = 600;

// Opaque pictures whose red ramps across the width and green down the height, each with 0..7 of
// noise, and whose blue is (x + y) / 4 wrapped to a byte; for x = 400 of 800, red is 400 × 255 /
// 800 = 127 plus noise. The fixed seed gives equal pixels for equal sizes.
vel::TPixelStore Photo(int32_t w, int32_t h) {
  vel::TPixelStore store(w, h);
  std::mt19937 rng(5);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      store.Row(y)[x] = 0xFF000000u | uint32_t((x * 255 / w + rng() % 8) & 255) << 16 |
                        uint32_t((y * 255 / h + rng() % 8) & 255) << 8 | uint32_t(((x + y) / 4) & 255);
  return store;
}

const vel::TPixelStore& Picture() {
  // Made once on first use and shared by every case.
  static const vel::TPixelStore picture = Photo(kWidth, kHeight);
  return picture;
}

Bytes ColourJpeg(const vel::TPixelStore& store) {
  vel::TMemoryStream out;
  vel::EncodeJpegStream(store, out, 90);
  return out.TakeBytes();
}

// A grey JPEG of the green channel, written with libjpeg directly.
Bytes GreyJpeg(const vel::TPixelStore& store) {
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr err{};
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  // jpeg_mem_dest allocates and grows this buffer itself and sets size once compression finishes.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = JDIMENSION(store.width);
  cinfo.image_height = JDIMENSION(store.height);
  cinfo.input_components = 1;
  cinfo.in_color_space = JCS_GRAYSCALE;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 90, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(size_t(store.width));
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint32_t* src = store.Row(int32_t(cinfo.next_scanline));
    // Shifting right by 8 and keeping the low byte takes bits 8..15 of the ARGB word, the green
    // channel.
    for (int32_t x = 0; x < store.width; ++x) row[size_t(x)] = uint8_t(src[x] >> 8);
    JSAMPROW rows[1] = {row.data()};
    jpeg_write_scanlines(&cinfo, rows, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The bytes are copied out before libjpeg's buffer is released with free.
  Bytes out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

void Blur(benchmark::State& state) {
  vel::TARGB8888 image;
  image.AssignBitmap(&Picture());
  for (auto _ : state) {
    // The argument, 4, 32 or 256, is passed as both blur parameters.
    image.Blur(int32_t(state.range(0)), int32_t(state.range(0)));
    benchmark::DoNotOptimize(image.Store()->pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(Blur)->Arg(4)->Arg(32)->Arg(256);

void ColorFilterLut(benchmark::State& state) {
  vel::TARGB8888 image;
  image.AssignBitmap(&Picture());
  for (auto _ : state) {
    image.ColorFilter(0x80FF8040u, 3);
    benchmark::DoNotOptimize(image.Store()->pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(ColorFilterLut);

// A plain copy of the same pixels, as a floor to read the effects' per-pixel rates against.
void Memcpy(benchmark::State& state) {
  std::vector<uint32_t> copy(Picture().pixels.size());
  for (auto _ : state) {
    std::copy(Picture().pixels.begin(), Picture().pixels.end(), copy.begin());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(Memcpy);

// Scales the picture to dw x dh with our stretch or with pixman.
void Stretch(benchmark::State& state, int32_t dw, int32_t dh, bool smooth) {
  vel::TARGB8888 source, dest;
  source.AssignBitmap(&Picture());
  dest.SetSize(dw, dh);
  for (auto _ : state) {
    // Either way the whole source rectangle is drawn into the whole destination.
    if (smooth)
      vel::TARGB8888::StretchDrawSmooth(&source, &dest, 0, 0, dw, dh, 0, 0, kWidth, kHeight);
    else
      vel::TARGB8888::StretchDraw(&source, &dest, 0, 0, dw, dh, 0, 0, kWidth, kHeight);
    benchmark::DoNotOptimize(dest.Store()->pixels.data());
  }
  state.SetItemsProcessed(state.iterations() * dw * dh);
}

void PixmanStretch(benchmark::State& state, int32_t dw, int32_t dh, bool box) {
  // Works on a copy of the picture, because pixman takes a writable pointer to its pixels.
  vel::TPixelStore source = Picture(), dest(dw, dh);
  pixman_image_t* src = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, source.pixels.data(), kWidth * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_a8r8g8b8, dw, dh, dest.pixels.data(), dw * 4);
  // pixman's transform maps destination points to source points, so the scale is source over
  // destination: 800 / 1024 = 0.78125 when enlarging, 800 / 96 ≈ 8.33 when shrinking.
  const double sx = double(kWidth) / dw, sy = double(kHeight) / dh;
  pixman_transform_t transform;
  pixman_transform_init_scale(&transform, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy));
  pixman_image_set_transform(src, &transform);
  if (box) {
    int n = 0;
    // A box kernel sized to the scale, with one subsample bit on each axis; n receives the number
    // of parameters.
    pixman_fixed_t* params = pixman_filter_create_separable_convolution(
        &n, pixman_double_to_fixed(sx), pixman_double_to_fixed(sy), PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX,
        PIXMAN_KERNEL_BOX, PIXMAN_KERNEL_BOX, 1, 1);
    pixman_image_set_filter(src, PIXMAN_FILTER_SEPARABLE_CONVOLUTION, params, n);
    // pixman keeps its own copy of the filter parameters, so they are freed at once.
    std::free(params);
  } else {
    pixman_image_set_filter(src, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  }
  for (auto _ : state) {
    // PIXMAN_OP_SRC overwrites the destination, so no blending is timed.
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, dw, dh);
    benchmark::DoNotOptimize(dest.pixels.data());
  }
  pixman_image_unref(src);
  pixman_image_unref(dst);
  state.SetItemsProcessed(state.iterations() * dw * dh);
}

// Each pair compares the engine and pixman on the same work: bilinear enlarging to 1024 × 768, and
// smooth or box shrinking to 96 × 72.
BENCHMARK_CAPTURE(Stretch, bilinear_1024x768, 1024, 768, false);
BENCHMARK_CAPTURE(PixmanStretch, bilinear_1024x768, 1024, 768, false);
BENCHMARK_CAPTURE(Stretch, box_96x72, 96, 72, true);
BENCHMARK_CAPTURE(PixmanStretch, box_96x72, 96, 72, true);

// Accepts every size and passes each row to DoNotOptimize, so only the loader's decoding is timed.
class TDiscardSink final : public vel::TJpegRowSink {
public:
  bool Begin(int32_t, int32_t, int32_t) override { return true; }
  void GreyRow(const uint8_t* row, int32_t) override { benchmark::DoNotOptimize(row); }
  void ColourRow(const uint8_t* row, int32_t) override { benchmark::DoNotOptimize(row); }
};

const Bytes& PictureJpeg() {
  static const Bytes file = ColourJpeg(Picture());
  return file;
}

void JpegRowLoader(benchmark::State& state) {
  vel::TJpegLoader loader;
  TDiscardSink sink;
  for (auto _ : state) loader.Decode(PictureJpeg().data(), PictureJpeg().size(), sink);
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(JpegRowLoader);

// libjpeg-turbo alone: the same file to blue, green, red rows, one at a time.
void LibjpegAlone(benchmark::State& state) {
  // One row of three bytes per pixel, overwritten by each scanline read.
  std::vector<uint8_t> row(size_t(kWidth) * 3);
  for (auto _ : state) {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr err{};
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, PictureJpeg().data(), static_cast<unsigned long>(PictureJpeg().size()));
    jpeg_read_header(&cinfo, TRUE);
    // libjpeg-turbo's blue, green, red output order.
    cinfo.out_color_space = JCS_EXT_BGR;
    jpeg_start_decompress(&cinfo);
    JSAMPROW rows[1] = {row.data()};
    while (cinfo.output_scanline < cinfo.output_height) jpeg_read_scanlines(&cinfo, rows, 1);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(row.data());
  }
  state.SetItemsProcessed(state.iterations() * kWidth * kHeight);
}
BENCHMARK(LibjpegAlone);

// Frames per second of a 320 x 240 movie whose every frame holds its own
// picture of the given type.
void MotionMovieFrames(benchmark::State& state) {
  const int32_t type = int32_t(state.range(0));
  const vel::TPixelStore small = Photo(320, 240);
  vel::test::TMotionPicture picture{.type = type, .width = 320, .height = 240};
  // Types 1 and 0 or 2 store a grey or colour JPEG, type 2 adds a grey alpha JPEG, and types 16
  // and up store raw pixels.
  if (type <= 2) picture.jpeg = type == 1 ? GreyJpeg(small) : ColourJpeg(small);
  if (type == 2) picture.alphaJpeg = GreyJpeg(small);
  if (type >= 16) picture.pixels = small.pixels;
  vel::test::TMotionMovieSpec spec;
  spec.indexStep = 8;
  // Sixteen frames, each with its own picture id but the same picture data.
  for (int32_t i = 0; i < 16; ++i) spec.frames.push_back({.pictureId = i, .picture = picture});
  vel::TMotionMovie movie;
  movie.Open(std::make_unique<vel::TMemoryStream>(vel::test::MakeMotionMovie(spec)));
  int32_t frame = 0;
  for (auto _ : state) {
    movie.SeekFrame(frame);
    benchmark::DoNotOptimize(movie.GetFrame());
    // Cycles through frames 0..15, so each iteration seeks to a different frame from the last.
    frame = (frame + 1) % 16;
  }
  // One item per frame, so the rate reads as frames per second.
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(MotionMovieFrames)->Arg(0)->Arg(1)->Arg(2)->Arg(16)->Arg(17)->Arg(18)->Arg(19);

// 1,000 names acquired, then released, through the picture cache.
void CacheAcquireRelease(benchmark::State& state) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < 1000; ++i) names.push_back("image\\entry" + std::to_string(i) + ".txt");
  vel::TMemoryStream empty;
  std::vector<vel::TARGB8888*> held(names.size());
  for (auto _ : state) {
    // A fresh cache each iteration, so no entry survives from the last one.
    vel::TARGB8888Manager cache(1 << 20);
    // All 1,000 distinct names are acquired before any is released, so they are all held at once.
    for (size_t i = 0; i < names.size(); ++i) held[i] = cache.Acquire(empty, 0, names[i]);
    for (vel::TARGB8888* image : held) cache.Release(image);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(CacheAcquireRelease);

} // namespace
