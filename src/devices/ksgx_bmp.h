#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "base/stream.h"
#include "platform/surface.h"

namespace vel {

class TKSGXGenSurface;

// Fills a locked 16-bit (5-6-5 when the green mask is 0x07E0, else 5-5-5) or
// 32-bit (0xAARRGGBB) surface from a BMP stream of 8, 16, 24 or 32 bits per
// pixel, BI_RGB or bit fields, from the top-left corner and clipped to the
// surface; pixels come out opaque. Returns the empty text, or the reason
// nothing (or not all) was loaded.
std::string LoadBMPIntoSurface(TStream& stream, const TSurfaceDesc& desc);

// The display surface's loaders: lock, fill, unlock. Each failure is written
// to the display's log and returns false.
bool KSGXLoadBMP(TKSGXGenSurface& surface, TStream& stream);
bool KSGXLoadFromFile(TKSGXGenSurface& surface, const std::filesystem::path& name);
bool KSGXLoadFromArchive(TKSGXGenSurface& surface, const std::filesystem::path& archive, std::string_view id);

} // namespace vel
