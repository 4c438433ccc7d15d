#include "imaging/image/image_codecs.h"
#include "imaging/image/stream_bytes.h"

#include "base/stream.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace vel {

namespace {

constexpr uint8_t kSignatureStart[4] = {0x89, 0x50, 0x4E, 0x47};
// Deflate turns one byte into at most 1032: a 258-byte match takes two bits.
constexpr uint64_t kDeflateMaxRatio = 1032;

// Everything the libpng callbacks and the jump-guarded decode share. It lives
// in the caller's frame, so nothing in it is lost by the error jump.
struct TPngContext {
  const uint8_t* data = nullptr;
  size_t size = 0;
  size_t offset = 0;
  char error[200] = {};
  std::unique_ptr<TPixelStore> store;
  std::vector<png_bytep> rows;
  bool hasAlphaChannel = false;
};

// Owns libpng's read structures for one decode.
struct TPngReader {
  png_structp png = nullptr;
  png_infop info = nullptr;
  explicit TPngReader(TPngContext& ctx);
  ~TPngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
  TPngReader(const TPngReader&) = delete;
  TPngReader& operator=(const TPngReader&) = delete;
};

void ReadData(png_structp png, png_bytep out, size_t count) {
  auto* ctx = static_cast<TPngContext*>(png_get_io_ptr(png));
  if (count > ctx->size - ctx->offset) png_error(png, "unexpected end of data");
  std::memcpy(out, ctx->data + ctx->offset, count);
  ctx->offset += count;
}

void OnError(png_structp png, png_const_charp message) {
  auto* ctx = static_cast<TPngContext*>(png_get_error_ptr(png));
  std::snprintf(ctx->error, sizeof ctx->error, "%s", message ? message : "");
  png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

TPngReader::TPngReader(TPngContext& ctx) {
  png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &ctx, OnError, OnWarning);
  if (png) info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    throw EImageError("PNG: out of memory");
  }
}

// Decodes into ctx.store; false when libpng gave up (ctx.error says why).
// Holds no object with a destructor, since an error leaves it by a jump.
bool DecodeGuarded(png_structp png, png_infop info, TPngContext& ctx) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, &ctx, ReadData);
  png_set_user_limits(png, uint32_t(kMaxImageSide), uint32_t(kMaxImageSide));
  png_read_info(png, info);

  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  if (!ImageSizeAllowed(width, height)) png_error(png, "picture too large");
  // The rows as compressed, a filter byte each, cannot come from more than
  // kDeflateMaxRatio times the file's bytes.
  const uint64_t rawBytes = uint64_t(height) * (uint64_t(png_get_rowbytes(png, info)) + 1);
  if (rawBytes / kDeflateMaxRatio > ctx.size) png_error(png, "picture larger than its data");
  const int colourType = png_get_color_type(png, info);
  ctx.hasAlphaChannel = (colourType & PNG_COLOR_MASK_ALPHA) != 0;

  // Every kind of PNG becomes 8-bit B, G, R, A: the bytes of a 0xAARRGGBB word.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  if (png_get_rowbytes(png, info) != size_t(width) * 4) png_error(png, "unexpected row layout");

  ctx.store = TryMakePixelStore(int32_t(width), int32_t(height));
  if (!ctx.store) png_error(png, "out of picture memory");
  ctx.rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y) ctx.rows[y] = reinterpret_cast<png_bytep>(ctx.store->Row(int32_t(y)));
  png_read_image(png, ctx.rows.data());
  return true;
}

} // namespace

std::unique_ptr<TPixelStore> DecodePngStream(TStream& stream) {
  // A stream that does not start with the signature carries a 4-byte prefix.
  const int64_t start = stream.Position();
  uint8_t head[4] = {};
  const size_t got = stream.Read(head, sizeof head);
  const bool signature = got == 4 && std::memcmp(head, kSignatureStart, 4) == 0;
  TStreamBytes bytes(stream, signature ? start : start + int64_t(got));

  TPngContext ctx;
  ctx.data = bytes.Data();
  ctx.size = bytes.Size();
  {
    TPngReader reader(ctx);
    if (!DecodeGuarded(reader.png, reader.info, ctx)) throw EImageError(std::string("PNG: ") + ctx.error);
  }

  if (!ctx.hasAlphaChannel)
    for (uint32_t& p : ctx.store->pixels) p |= 0xFF000000u;
  bytes.Consume(ctx.offset);
  return std::move(ctx.store);
}

} // namespace vel
