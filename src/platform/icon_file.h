#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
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

// The picture as the bytes of an RGBA PNG file; nothing when it cannot be encoded.
std::optional<std::string> EncodeIconPng(const TIconPicture& picture);
// Writes the picture as an RGBA PNG file; false when it cannot be written.
bool WriteIconPng(const std::filesystem::path& path, const TIconPicture& picture);

// The picture as a PNG file of the engine's own in a folder others may share
// (the temporary folder): made anew under a name no one can guess
// ("vel-icon-XXXXXX.png") with O_EXCL, so nothing planted there is followed or
// written, readable by this user only, and removed when the object goes away.
class TPrivateIconFile {
public:
  // Nothing when the file cannot be made or written.
  static std::unique_ptr<TPrivateIconFile> Create(const TIconPicture& picture, const std::filesystem::path& folder);
  ~TPrivateIconFile();
  TPrivateIconFile(const TPrivateIconFile&) = delete;
  TPrivateIconFile& operator=(const TPrivateIconFile&) = delete;

  const std::filesystem::path& Path() const { return path_; }

private:
  explicit TPrivateIconFile(std::filesystem::path path) : path_(std::move(path)) {}
  std::filesystem::path path_;
};

} // namespace vel
