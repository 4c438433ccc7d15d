#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace vel {

// The desktop folder (UTF-8, without a trailing separator) that stands in for
// a Windows special folder number: the desktop, documents, music, videos,
// pictures and templates are the XDG user folders, the profile is the home
// folder, application data the XDG configuration and data folders, the
// Internet cache the XDG cache folder. Nothing for other numbers.
std::optional<std::string> SpecialFolderPath(int32_t id);

} // namespace vel
