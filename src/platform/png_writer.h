#pragma once
#include <cstdint>
#include <filesystem>

namespace vel {

// Writes width x height pixels of 0xAARRGGBB (pitch = width * 4) as an 8-bit RGB
// PNG file, alpha left out as the screen shows none. False when the file cannot
// be written.
bool WritePng(const std::filesystem::path& path, const uint32_t* pixels, int32_t width, int32_t height);

} // namespace vel
