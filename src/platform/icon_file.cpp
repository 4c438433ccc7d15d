/*
 * Reads Windows icon files into 32-bit pixel pictures and writes pictures out as PNG. DecodeIcon
 * checks the directory, picks one entry and passes its bytes to DecodePng or DecodeDib by the PNG
 * signature; both limit each side to kMaxIconSide. The PNG writers share IconImage to describe a
 * picture to libpng. TPrivateIconFile writes that PNG to a newly created file, which its
 * destructor removes.
 */
#include "platform/icon_file.h"

#include "platform/confined_open.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace vel {
namespace {

constexpr int32_t kMaxIconSide = 256;

// Little-endian read; the caller must know that at + 1 lies inside data.
uint32_t U16(std::string_view data, size_t at) {
  return static_cast<uint8_t>(data[at]) | static_cast<uint8_t>(data[at + 1]) << 8;
}

uint32_t U32(std::string_view data, size_t at) { return U16(data, at) | U16(data, at + 2) << 16; }

std::optional<TIconPicture> DecodePng(std::string_view data) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data.data(), data.size())) return std::nullopt;
  // Rejecting large images before finish_read bounds the pixel buffer at 256 by 256.
  if (image.width == 0 || image.height == 0 || image.width > kMaxIconSide || image.height > kMaxIconSide) {
    png_image_free(&image);
    return std::nullopt;
  }
  // Setting the format after begin_read makes libpng convert whatever the file holds.
  image.format = PNG_FORMAT_BGRA; // in memory, little-endian 0xAARRGGBB
  TIconPicture picture{static_cast<int32_t>(image.width), static_cast<int32_t>(image.height), {}};
  picture.pixels.resize(static_cast<size_t>(image.width) * image.height);
  // A row stride of 0 means rows packed at width pixels.
  if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return picture;
}

// A DIB as icons store it: the header's height covers the colour rows and
// the 1-bit mask rows below them, both bottom-up.
std::optional<TIconPicture> DecodeDib(std::string_view data) {
  // Forty bytes cover every header field read below. The height counts colour and mask rows
  // together, so it must be even, and half of it is the picture height.
  if (data.size() < 40) return std::nullopt;
  const uint32_t headerSize = U32(data, 0);
  const auto width = static_cast<int32_t>(U32(data, 4));
  const auto doubledHeight = static_cast<int32_t>(U32(data, 8));
  const uint32_t bits = U16(data, 14);
  const uint32_t compression = U32(data, 16);
  uint32_t colours = U32(data, 32);
  if (headerSize < 40 || headerSize > data.size() || width <= 0 || width > kMaxIconSide || doubledHeight <= 0 ||
      doubledHeight % 2 != 0 || doubledHeight / 2 > kMaxIconSide)
    return std::nullopt;
  // Only uncompressed data, or bitfields at 32 bits, is accepted; bitfields are read as plain
  // BGRA, and their three masks after a 40-byte header are skipped below as 12 bytes.
  if (!(compression == 0 || (compression == 3 && bits == 32))) return std::nullopt;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return std::nullopt;
  const int32_t height = doubledHeight / 2;
  if (bits <= 8) {
    // A palette count of 0, or one above the depth's maximum, means a full palette: 16 entries at
    // 4 bits.
    if (colours == 0 || colours > (1u << bits)) colours = 1u << bits;
  } else {
    colours = 0;
  }
  size_t at = headerSize + (compression == 3 && headerSize == 40 ? 12 : 0);
  const size_t paletteAt = at;
  at += static_cast<size_t>(colours) * 4;
  // Rows pad to 4 bytes: width 20 at 4 bits is 80 bits, rounded to 96, so 12 bytes. The mask for
  // width 20 takes 4 bytes a row.
  const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  const size_t maskStride = ((static_cast<size_t>(width) + 31) / 32) * 4;
  const size_t colourAt = at;
  const size_t maskAt = colourAt + stride * height;
  // The colour rows must fit whole, but a truncated mask is tolerated; without it every pixel
  // becomes opaque.
  const bool hasMask = maskAt + maskStride * height <= data.size();
  if (maskAt > data.size()) return std::nullopt;

  TIconPicture picture{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
  bool anyAlpha = false;
  for (int32_t y = 0; y < height; ++y) {
    // Stored bottom-up: picture row y comes from stored row height - 1 - y.
    const size_t row = colourAt + stride * static_cast<size_t>(height - 1 - y);
    for (int32_t x = 0; x < width; ++x) {
      uint32_t pixel = 0;
      if (bits == 32) {
        pixel = U32(data, row + static_cast<size_t>(x) * 4);
        anyAlpha |= (pixel >> 24) != 0;
      } else if (bits == 24) {
        const size_t p = row + static_cast<size_t>(x) * 3;
        pixel = 0xFF000000u | U16(data, p) | static_cast<uint32_t>(static_cast<uint8_t>(data[p + 2])) << 16;
      } else {
        const size_t bit = static_cast<size_t>(x) * bits;
        const auto byte = static_cast<uint8_t>(data[row + bit / 8]);
        // Pixels pack from the high bits: at 4 bits, x 1 starts at bit 4, shift 0, the low nibble.
        const uint32_t index = (byte >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
        // Palette entries keep their three colour bytes and get full alpha; an index past the
        // palette gives an opaque zero colour.
        pixel = index < colours ? 0xFF000000u | (U32(data, paletteAt + index * 4) & 0xFFFFFF) : 0xFF000000u;
      }
      picture.pixels[static_cast<size_t>(y) * width + x] = pixel;
    }
  }
  // 32-bit pictures carry their own alpha; the others (and 32-bit ones with
  // none) take the mask: a set bit is transparent.
  if (bits == 32 && anyAlpha) return picture;
  for (int32_t y = 0; y < height; ++y) {
    const size_t row = maskAt + maskStride * static_cast<size_t>(height - 1 - y);
    for (int32_t x = 0; x < width; ++x) {
      uint32_t& pixel = picture.pixels[static_cast<size_t>(y) * width + x];
      const bool transparent = hasMask && (static_cast<uint8_t>(data[row + x / 8]) >> (7 - x % 8)) & 1;
      // Kept pixels get full alpha, which also covers 32-bit pictures whose alpha was all zero.
      pixel = transparent ? 0 : pixel | 0xFF000000u;
    }
  }
  return picture;
}

} // namespace

std::optional<TIconPicture> DecodeIcon(std::string_view file) {
  // The directory starts with reserved 0, type 1 and a count; all 16-byte entries must lie inside
  // the file.
  if (file.size() < 6 || U16(file, 0) != 0 || U16(file, 2) != 1) return std::nullopt;
  const uint32_t count = U16(file, 4);
  if (count == 0 || 6 + static_cast<size_t>(count) * 16 > file.size()) return std::nullopt;
  // The largest picture, the deepest at equal size.
  std::optional<uint32_t> best;
  uint64_t bestScore = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const size_t entry = 6 + static_cast<size_t>(i) * 16;
    // A size byte of 0 means 256.
    const uint32_t w = static_cast<uint8_t>(file[entry]) ? static_cast<uint8_t>(file[entry]) : 256;
    const uint32_t h = static_cast<uint8_t>(file[entry + 1]) ? static_cast<uint8_t>(file[entry + 1]) : 256;
    const uint32_t size = U32(file, entry + 8);
    const uint32_t offset = U32(file, entry + 12);
    // The entry is skipped if its data runs past the end; subtracting avoids overflowing offset +
    // size.
    if (size == 0 || offset > file.size() || size > file.size() - offset) continue;
    // Area times 64 plus the entry's bit count: 32 by 32 scores 65568 at 32 bits against 65544 at
    // 8 bits. Ties keep the earlier entry.
    const uint64_t score = static_cast<uint64_t>(w) * h * 64 + U16(file, entry + 6);
    if (!best || score > bestScore) {
      best = i;
      bestScore = score;
    }
  }
  if (!best) return std::nullopt;
  const size_t entry = 6 + static_cast<size_t>(*best) * 16;
  const std::string_view data = file.substr(U32(file, entry + 12), U32(file, entry + 8));
  // Entries starting with the eight-byte PNG signature are PNG; all others are read as a DIB
  // without file header.
  if (data.size() >= 8 && data.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8)) return DecodePng(data);
  return DecodeDib(data);
}

namespace {

// libpng requires a zeroed png_image with its version set, so each write takes a fresh one from
// here.
png_image IconImage(const TIconPicture& picture) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(picture.width);
  image.height = static_cast<png_uint_32>(picture.height);
  image.format = PNG_FORMAT_BGRA;
  return image;
}

} // namespace

std::optional<std::string> EncodeIconPng(const TIconPicture& picture) {
  png_image image = IconImage(picture);
  png_alloc_size_t size = 0;
  // The size query is a libpng macro that takes the image and size themselves and stores the
  // encoded size; the image is built afresh before the real write.
  if (!png_image_write_get_memory_size(image, size, 0, picture.pixels.data(), 0, nullptr)) return std::nullopt;
  std::string bytes(size, '\0');
  image = IconImage(picture);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, picture.pixels.data(), 0, nullptr))
    return std::nullopt;
  // The write reports the bytes actually used, which trims the buffer.
  bytes.resize(size);
  return bytes;
}

bool WriteIconPng(const std::filesystem::path& path, const TIconPicture& picture) {
  png_image image = IconImage(picture);
  return png_image_write_to_file(&image, path.c_str(), 0, picture.pixels.data(), 0, nullptr) != 0;
}

std::unique_ptr<TPrivateIconFile> TPrivateIconFile::Create(const TIconPicture& picture,
                                                           const std::filesystem::path& folder) {
  const std::optional<std::string> png = EncodeIconPng(picture);
  if (!png) return nullptr;
  // The six X before the four-byte suffix are replaced, hence the suffix length 4; O_CLOEXEC keeps
  // the descriptor from child processes.
  std::string name = (folder / "vel-icon-XXXXXX.png").string();
  // Made with O_CREAT | O_EXCL and mode 0600: a name taken already, a link
  // among them, makes another name, never an open of what is there.
  const int fd = ::mkostemps(name.data(), 4, O_CLOEXEC);
  if (fd < 0) return nullptr;
  // The object exists before writing, so every failure return destroys it and unlinks the partial
  // file.
  auto file = std::unique_ptr<TPrivateIconFile>(new TPrivateIconFile(name));
  const bool written = WriteAll(fd, *png);
  if (::close(fd) != 0 || !written) return nullptr;
  return file;
}

// Removes the file by the name mkostemps chose; an unlink failure is ignored.
TPrivateIconFile::~TPrivateIconFile() { ::unlink(path_.c_str()); }

} // namespace vel
