#include "imaging/image/image_codecs.h"
#include "imaging/image/stream_bytes.h"
#include "platform/sjis.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vel {

namespace {

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kCoreHeaderSize = 12;
constexpr uint32_t kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3;

[[noreturn]] void Fail() { throw EImageError(Sjis("Bitmapの読み込みに失敗")); }

uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// One colour channel of a bit-field pixel, widened to 8 bits.
struct TMaskChannel {
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;

  static TMaskChannel From(uint32_t mask) {
    TMaskChannel c;
    c.mask = mask;
    if (!mask) return c;
    while (!((mask >> c.shift) & 1)) ++c.shift;
    const uint32_t field = mask >> c.shift;
    if (field & (field + 1)) Fail(); // not one run of bits
    while (c.bits < 32 && ((field >> c.bits) & 1)) ++c.bits;
    return c;
  }

  uint32_t Get(uint32_t pixel) const {
    if (!bits) return 0;
    const uint32_t v = (pixel & mask) >> shift;
    if (bits >= 8) return v >> (bits - 8);
    // Narrow fields repeat their bits downwards, so full scale stays 255.
    uint32_t wide = v << (8 - bits);
    for (int filled = bits; filled < 8; filled += bits) wide |= wide >> bits;
    return wide & 255;
  }
};

struct TBmpLayout {
  int64_t width = 0;
  int64_t rows = 0;
  bool topDown = false;
  uint16_t bits = 0;
  uint32_t compression = kRgb;
  std::array<uint32_t, 4> masks{}; // red, green, blue, alpha
  std::array<uint32_t, 256> palette{};
  size_t pixelOffset = 0;
};

// The bytes of uncompressed rows up to the last pixel of the last row.
int64_t RowsBytes(const TBmpLayout& l) {
  const int64_t stride = (l.width * l.bits + 31) / 32 * 4;
  return (l.rows - 1) * stride + (l.width * l.bits + 7) / 8;
}

// RLE pictures up to this size on each side load whatever their data covers:
// writers end a picture early or skip blank areas with deltas.
constexpr int64_t kRleAnyDataSide = 4096;

// Whether `bytes` of pixel data can stand for the declared picture, so that a
// few bytes never make a large picture: uncompressed rows must all be there,
// and above kRleAnyDataSide every two bytes of RLE data cover at most a run
// of 255 pixels or the rest of a row.
bool DataHoldsPixels(const TBmpLayout& l, size_t bytes) {
  if (l.compression != kRle4 && l.compression != kRle8) return RowsBytes(l) <= int64_t(bytes);
  if (l.width <= kRleAnyDataSide && l.rows <= kRleAnyDataSide) return true;
  return l.width * l.rows <= int64_t(bytes / 2) * std::max<int64_t>(l.width, 255);
}

TBmpLayout ReadLayout(const uint8_t* d, size_t n) {
  if (n < kFileHeaderSize + 4 || d[0] != 'B' || d[1] != 'M') Fail();
  TBmpLayout l;
  const uint32_t offBits = U32(d + 10);
  const uint32_t infoSize = U32(d + kFileHeaderSize);
  const uint8_t* info = d + kFileHeaderSize;
  uint16_t planes = 0;
  uint32_t coloursUsed = 0;
  size_t paletteOffset = kFileHeaderSize + infoSize;
  size_t entrySize = 4;
  int64_t height = 0;

  if (infoSize == kCoreHeaderSize) {
    if (n < kFileHeaderSize + kCoreHeaderSize) Fail();
    l.width = U16(info + 4);
    height = U16(info + 6);
    planes = U16(info + 8);
    l.bits = U16(info + 10);
    entrySize = 3;
    if (l.bits != 1 && l.bits != 4 && l.bits != 8 && l.bits != 24) Fail();
  } else if (infoSize == 40 || infoSize == 52 || infoSize == 56 || infoSize == 108 || infoSize == 124) {
    if (n < kFileHeaderSize + infoSize) Fail();
    l.width = int32_t(U32(info + 4));
    height = int32_t(U32(info + 8));
    planes = U16(info + 12);
    l.bits = U16(info + 14);
    l.compression = U32(info + 16);
    coloursUsed = U32(info + 32);
    if (l.compression == kBitFields) {
      const uint8_t* masks = info + 40;
      if (infoSize == 40) {
        if (n < paletteOffset + 12) Fail();
        paletteOffset += 12;
      }
      for (int i = 0; i < 3; ++i) l.masks[size_t(i)] = U32(masks + 4 * i);
      if (infoSize >= 56) l.masks[3] = U32(masks + 12);
    }
  } else {
    Fail();
  }

  if (planes != 1) Fail();
  switch (l.bits) {
  case 1:
  case 24:
    if (l.compression != kRgb) Fail();
    break;
  case 4:
    if (l.compression != kRgb && l.compression != kRle4) Fail();
    break;
  case 8:
    if (l.compression != kRgb && l.compression != kRle8) Fail();
    break;
  case 16:
  case 32:
    if (l.compression != kRgb && l.compression != kBitFields) Fail();
    break;
  default:
    Fail();
  }
  if (l.bits == 16 && l.compression == kRgb) l.masks = {0x7C00, 0x03E0, 0x001F, 0};
  if (l.bits == 16 && (l.masks[0] | l.masks[1] | l.masks[2]) > 0xFFFF) Fail();

  l.topDown = height < 0;
  l.rows = l.topDown ? -height : height;
  if (!ImageSizeAllowed(l.width, l.rows)) Fail();
  if (l.topDown && (l.compression == kRle4 || l.compression == kRle8)) Fail();

  if (offBits < paletteOffset || offBits > n) Fail();
  l.pixelOffset = offBits;
  if (!DataHoldsPixels(l, n - offBits)) Fail();

  // The palette lies between the headers and the pixels: entries it declares
  // beyond that space, and indexes beyond its entries, are opaque black.
  l.palette.fill(0xFF000000u);
  if (l.bits <= 8) {
    const size_t maxColours = size_t(1) << l.bits;
    size_t count = coloursUsed == 0 || coloursUsed > maxColours ? maxColours : coloursUsed;
    count = std::min(count, (offBits - paletteOffset) / entrySize);
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* e = d + paletteOffset + i * entrySize;
      l.palette[i] = 0xFF000000u | uint32_t(e[2]) << 16 | uint32_t(e[1]) << 8 | e[0];
    }
  }
  return l;
}

// Uncompressed rows; returns the bytes read from the start of the file.
size_t DecodeRows(const uint8_t* d, const TBmpLayout& l, TPixelStore& store) {
  const int64_t stride = (l.width * l.bits + 31) / 32 * 4;
  const int64_t needed = RowsBytes(l);

  const TMaskChannel red = TMaskChannel::From(l.masks[0]);
  const TMaskChannel green = TMaskChannel::From(l.masks[1]);
  const TMaskChannel blue = TMaskChannel::From(l.masks[2]);
  const TMaskChannel alpha = TMaskChannel::From(l.masks[3]);
  const auto width = size_t(l.width);

  for (int64_t r = 0; r < l.rows; ++r) {
    const uint8_t* s = d + l.pixelOffset + r * stride;
    uint32_t* out = store.Row(int32_t(l.topDown ? r : l.rows - 1 - r));
    switch (l.bits) {
    case 1:
      for (size_t x = 0; x < width; ++x) out[x] = l.palette[(s[x >> 3] >> (7 - (x & 7))) & 1];
      break;
    case 4:
      for (size_t x = 0; x < width; ++x) out[x] = l.palette[(s[x >> 1] >> ((x & 1) ? 0 : 4)) & 15];
      break;
    case 8:
      for (size_t x = 0; x < width; ++x) out[x] = l.palette[s[x]];
      break;
    case 16:
      for (size_t x = 0; x < width; ++x) {
        const uint32_t p = U16(s + 2 * x);
        out[x] = 0xFF000000u | red.Get(p) << 16 | green.Get(p) << 8 | blue.Get(p);
      }
      break;
    case 24:
      for (size_t x = 0; x < width; ++x, s += 3)
        out[x] = 0xFF000000u | uint32_t(s[2]) << 16 | uint32_t(s[1]) << 8 | s[0];
      break;
    case 32:
      if (l.compression == kRgb) {
        // Stored B, G, R, A: the pixel word as it is, fourth byte as alpha.
        for (size_t x = 0; x < width; ++x) out[x] = U32(s + 4 * x);
      } else {
        for (size_t x = 0; x < width; ++x) {
          const uint32_t p = U32(s + 4 * x);
          const uint32_t a = alpha.bits ? alpha.Get(p) : p >> 24;
          out[x] = a << 24 | red.Get(p) << 16 | green.Get(p) << 8 | blue.Get(p);
        }
      }
      break;
    }
  }
  return l.pixelOffset + size_t(needed);
}

// RLE4 and RLE8: runs, escapes for line end, picture end, position delta and
// literal pixels. Pixels no command reaches stay opaque black. Runs are clipped
// at the row end (writers cover an odd width's padding with them) and the
// position stops there; a run on a row past the picture, a delta leaving it,
// or a literal reaching past the data refuses the file.
size_t DecodeRle(const uint8_t* d, size_t n, const TBmpLayout& l, TPixelStore& store) {
  const bool rle8 = l.compression == kRle8;
  std::fill(store.pixels.begin(), store.pixels.end(), 0xFF000000u);
  const uint8_t* p = d + l.pixelOffset;
  const uint8_t* end = d + n;
  int64_t x = 0, y = 0;
  auto row = [&]() { return store.Row(int32_t(l.rows - 1 - y)); };

  while (end - p >= 2) {
    const uint8_t count = p[0], value = p[1];
    p += 2;
    if (count > 0) {
      if (y >= l.rows) Fail();
      const int64_t shown = std::min<int64_t>(count, l.width - x);
      uint32_t* out = row() + x;
      for (int i = 0; i < shown; ++i)
        out[i] = l.palette[rle8 ? value : (i & 1) ? value & 15 : value >> 4];
      x += shown;
    } else if (value == 0) {
      x = 0;
      ++y;
    } else if (value == 1) {
      break;
    } else if (value == 2) {
      if (end - p < 2) Fail();
      x += p[0];
      y += p[1];
      p += 2;
      if (x > l.width || y > l.rows) Fail();
    } else {
      const int64_t bytes = rle8 ? value : (value + 1) / 2;
      if (end - p < bytes || y >= l.rows) Fail();
      const int64_t shown = std::min<int64_t>(value, l.width - x);
      uint32_t* out = row() + x;
      for (int i = 0; i < shown; ++i)
        out[i] = l.palette[rle8 ? p[i] : (i & 1) ? p[i / 2] & 15 : p[i / 2] >> 4];
      x += shown;
      p += std::min<int64_t>((bytes + 1) & ~int64_t(1), end - p); // literals are padded to 16 bits
    }
  }
  return size_t(p - d);
}

} // namespace

std::unique_ptr<TPixelStore> DecodeBmpStream(TStream& stream) {
  TStreamBytes bytes(stream);
  const uint8_t* d = bytes.Data();
  const size_t n = bytes.Size();
  const TBmpLayout layout = ReadLayout(d, n);
  auto store = std::make_unique<TPixelStore>(int32_t(layout.width), int32_t(layout.rows));
  const bool rle = layout.compression == kRle4 || layout.compression == kRle8;
  bytes.Consume(rle ? DecodeRle(d, n, layout, *store) : DecodeRows(d, layout, *store));
  return store;
}

} // namespace vel
