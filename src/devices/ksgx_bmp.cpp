/*
 * Decodes an uncompressed or bit-field BMP from a stream straight into a locked surface's memory,
 * and reports failures as text built with Sjis. LoadBMPIntoSurface reads the file and info
 * headers, then the optional masks and palette. It then seeks to each visible source row in turn,
 * turns every visible pixel into 8-bit channels and packs it into the surface's 16- or 32-bit
 * format. KSGXLoadBMP wraps this in Lock, MarkRowsWritten and Unlock, and logs any returned text
 * through KSGXCheckResult. The file and archive loaders only open a stream for it, and log their
 * own open failures.
 */
#include "devices/ksgx_bmp.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "devices/ks_archive.h"
#include "devices/ksgx_log.h"
#include "devices/ksgx_surface.h"
#include "platform/sjis.h"

namespace vel {

namespace {

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitFields = 3;
constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;

// Little-endian reads from a byte buffer, whatever the host's byte order.
uint32_t U32At(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
uint16_t U16At(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// One channel of a source pixel: its mask's lowest bit and span, scaled to 8 bits.
struct TSourceChannel {
  uint32_t mask = 0;
  uint32_t shift = 0;
  uint32_t max = 0;

  // A zero mask leaves shift and max at 0, so Value gives 0 for that channel. Otherwise shift is
  // the mask's lowest set bit and max is the mask moved down to bit 0: 0x7C00 gives shift 10 and
  // max 31.
  explicit TSourceChannel(uint32_t m) : mask(m) {
    if (m == 0) return;
    shift = static_cast<uint32_t>(std::countr_zero(m));
    max = m >> shift;
  }
  uint8_t Value(uint32_t pixel) const {
    if (max == 0) return 0;
    // Scales the raw field to 0..255 in 64 bits, because max times 255 can exceed 32 bits for a
    // wide mask. With max 31, a raw 16 gives 16 * 255 / 31 = 131.
    return static_cast<uint8_t>(uint64_t{(pixel & mask) >> shift} * 255 / max);
  }
};

} // namespace

std::string LoadBMPIntoSurface(TStream& stream, const TSurfaceDesc& desc) {
  // The data offset and the palette are measured from the start of the BMP, which need not be
  // position 0 of the stream.
  const int64_t start = stream.Position();
  uint8_t file[kFileHeaderSize];
  if (stream.Read(file, sizeof file) != sizeof file) return Sjis("ビットマップの読みこみ中に、エラーが発生しました");
  if (file[0] != 'B' || file[1] != 'M') return Sjis("不正なBMPファイルです");
  uint8_t info[kInfoHeaderSize];
  if (stream.Read(info, sizeof info) != sizeof info) return Sjis("LoadBMP中に、読み込みエラーが発生しました");
  const uint32_t infoSize = U32At(info);
  // Width and height are signed 32-bit fields; a negative height means the rows are stored
  // top-down.
  const int64_t width = static_cast<int32_t>(U32At(info + 4));
  const int64_t height = static_cast<int32_t>(U32At(info + 8));
  const uint32_t bits = U16At(info + 14);
  const uint32_t compression = U32At(info + 16);
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
    return Sjis("色数が8ビット～32ビットの範囲のビットマップを、LoadBMPには指定してください");
  const std::string bad = Sjis("不正なビットマップです");
  // The header must be at least the 40 bytes read, the width positive and the height non-zero.
  if (infoSize < kInfoHeaderSize || width <= 0 || height == 0) return bad;
  // Bit fields are accepted only at 16 or 32 bits; any other compression is refused.
  if (compression != kBiRgb && !(compression == kBiBitFields && (bits == 16 || bits == 32))) return bad;
  if (desc.rgbBitCount != 16 && desc.rgbBitCount != 32) return bad;

  // The masks follow the 40-byte header (inside the longer headers, at the same place).
  uint32_t masks[3] = {bits == 16 ? 0x7C00u : 0xFF0000u, bits == 16 ? 0x03E0u : 0xFF00u, bits == 16 ? 0x1Fu : 0xFFu};
  // Without bit fields, the defaults above read 16-bit pixels as 5-5-5 and 32-bit pixels as 8-8-8.
  // 8- and 24-bit pixels never use the masks.
  if (compression == kBiBitFields) {
    uint8_t m[12];
    if (stream.Read(m, sizeof m) != sizeof m) return Sjis("LoadBMP中に、読み込みエラーが発生しました");
    for (int i = 0; i < 3; ++i) masks[i] = U32At(m + 4 * i);
  }
  uint8_t palette[256][4] = {};
  if (bits == 8) {
    // The used-colour count at offset 32. Zero means a full 256 entries, and more than 256 would
    // not fit the table.
    const uint32_t used = U32At(info + 32);
    const uint32_t colours = used == 0 ? 256 : used;
    if (colours > 256) return bad;
    // The palette starts after the whole info header, however long it is, so the position is set
    // explicitly rather than left after any masks.
    stream.SetPosition(start + static_cast<int64_t>(kFileHeaderSize) + infoSize);
    if (stream.Read(palette, colours * 4) != colours * 4) return Sjis("ビットマップの読みこみ中に、エラーが発生しました");
  }

  const TSourceChannel red(masks[0]), green(masks[1]), blue(masks[2]);
  const int64_t rows = height < 0 ? -height : height;
  // Rows are padded to a multiple of 4 bytes: 3 pixels at 24 bits are 9 bytes, and (72 + 31) / 32
  // * 4 = 12.
  const int64_t stride = (width * bits + 31) / 32 * 4;
  // Clipped to the surface, from the top-left corner.
  const int64_t shownWidth = std::min<int64_t>(width, desc.width);
  const int64_t shownRows = std::min<int64_t>(rows, desc.height);
  const size_t bytesPerPixel = bits / 8;
  const bool is565 = desc.greenMask == 0x07E0;
  // Only the visible part of each row is read; the position is set again before every row.
  std::vector<uint8_t> row(static_cast<size_t>(shownWidth) * bytesPerPixel);
  // Offset 10 of the file header holds the pixel data's offset from the BMP's start.
  const int64_t dataStart = start + U32At(file + 10);
  for (int64_t y = 0; y < shownRows; ++y) {
    // A positive height stores the rows bottom-up: with 4 rows, output row 0 takes source row 3.
    const int64_t sourceRow = height < 0 ? y : rows - 1 - y;
    // A row that cannot lie inside the stream is a short read (and keeps the offset in range).
    if (sourceRow > stream.Size() / stride) return Sjis("ビットマップの読みこみ中に、エラーが発生しました");
    stream.SetPosition(dataStart + sourceRow * stride);
    if (stream.Read(row.data(), row.size()) != row.size()) return Sjis("ビットマップの読みこみ中に、エラーが発生しました");
    // Destination rows step by the surface's pitch, which may exceed the visible width.
    uint8_t* out = desc.bits + static_cast<int64_t>(desc.pitch) * y;
    for (int64_t x = 0; x < shownWidth; ++x) {
      const uint8_t* p = row.data() + x * bytesPerPixel;
      uint8_t r, g, b;
      if (bits == 8) {
        b = palette[p[0]][0];
        g = palette[p[0]][1];
        r = palette[p[0]][2];
      } else if (bits == 24) {
        b = p[0];
        g = p[1];
        r = p[2];
      } else {
        const uint32_t pixel = bits == 16 ? U16At(p) : U32At(p);
        r = red.Value(pixel);
        g = green.Value(pixel);
        b = blue.Value(pixel);
      }
      if (desc.rgbBitCount == 32) {
        // Packs 0xAARRGGBB with the alpha forced opaque; memcpy writes it in host byte order.
        const uint32_t v = 0xFF000000u | uint32_t{r} << 16 | uint32_t{g} << 8 | b;
        std::memcpy(out + x * 4, &v, 4);
      } else {
        // Keeps each channel's top bits: in 5-6-5, r 255, g 128, b 0 give 31 << 11 | 32 << 5 | 0 =
        // 0xFC00.
        const uint16_t v = is565 ? static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | b >> 3)
                                 : static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
        std::memcpy(out + x * 2, &v, 2);
      }
    }
  }
  // The empty text signals success.
  return {};
}

bool KSGXLoadBMP(TKSGXGenSurface& surface, TStream& stream) {
  TSurfaceDesc desc;
  if (!surface.Lock(desc)) {
    KSGXCheckResult(1, Sjis("LoadBMP中にサーフェスがロックできませんでした"));
    return false;
  }
  const std::string error = LoadBMPIntoSurface(stream, desc);
  // Every row is marked and the surface unlocked even on failure, because the rows before the
  // failure are already written.
  surface.MarkRowsWritten(0, desc.height);
  surface.Unlock();
  if (!error.empty()) KSGXCheckResult(1, error);
  return error.empty();
}

bool KSGXLoadFromFile(TKSGXGenSurface& surface, const std::filesystem::path& name) {
  std::unique_ptr<TFileStream> file;
  try {
    file = std::make_unique<TFileStream>(name, TFileMode::OpenRead);
  } catch (const EStreamError&) {
    KSGXCheckResult(1, name.string() + Sjis("が、見つかりません"));
    return false;
  }
  return KSGXLoadBMP(surface, *file);
}

bool KSGXLoadFromArchive(TKSGXGenSurface& surface, const std::filesystem::path& archive, std::string_view id) {
  std::unique_ptr<TMemoryStream> data;
  try {
    // A std::runtime_error from the extraction is logged as a failed read from the archive.
    data = KsaExtractFromFile(archive, id);
  } catch (const std::runtime_error&) {
    KSGXCheckResult(1, Sjis("アーカイブからのビットマップの読み取りに失敗しました"));
    return false;
  }
  return KSGXLoadBMP(surface, *data);
}

} // namespace vel
