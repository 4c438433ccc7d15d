#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace vel {

// A picture of an icon: 0xAARRGGBB, rows top-down.
struct TIconPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
};

// The largest picture of a Windows icon file (".ico"), from its PNG or BMP
// entries (1, 4, 8, 24 and 32 bits, with the transparency mask). Nothing when
// the file is not an icon or the chosen entry is broken; every offset and size
// is checked against the file.
std::optional<TIconPicture> DecodeIcon(std::string_view file);

// Writes the picture as an RGBA PNG file; false when it cannot be written.
bool WriteIconPng(const std::filesystem::path& path, const TIconPicture& picture);

} // namespace vel
