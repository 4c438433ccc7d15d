#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace vel::test {

// A fresh folder under the system's temporary folder, removed with its contents
// when the object goes away.
class TTempDir {
public:
  TTempDir();
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  // Writes `bytes` to a file at `relative` (folders made as needed); returns its path.
  std::filesystem::path Write(const std::filesystem::path& relative, std::string_view bytes) const;
  std::string Read(const std::filesystem::path& relative) const;

private:
  std::filesystem::path path_;
};

} // namespace vel::test
