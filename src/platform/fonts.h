#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

enum class TFontPitch { Any, Fixed, Variable };

// The installed font families that cover Japanese, by their Shift-JIS names
// (the Japanese name where a family has one), sorted and each once; families
// whose name has no Shift-JIS form are left out. A family counts as fixed pitch
// when its half- and full-width cells are fixed (monospaced or dual width).
// The common Windows Japanese faces ("ＭＳ ゴシック" and its relatives) are
// listed under their Windows names when the face they stand for is installed.
std::vector<std::string> InstalledFontFamilies(TFontPitch pitch);

// The fontconfig family (UTF-8) that renders a face name given in Shift-JIS:
// a common Windows Japanese face gives the installed face that stands in for it,
// any other name itself.
std::string FontconfigFamily(std::string_view face);

struct TFontFile {
  std::filesystem::path path;
  int index = 0;      // face index within the file
  std::string family; // UTF-8, the file's first family name
};

// The font file that renders a face name (Shift-JIS), after fontconfig's own
// substitutions; nothing when fontconfig finds no font at all.
std::optional<TFontFile> MatchFontFace(std::string_view face);

} // namespace vel
