#pragma once
#include <sys/resource.h>

#include <filesystem>

namespace vel::test {

// Runs a test inside a game folder: paths are taken from the current folder,
// which is restored when the guard goes away.
class TInFolder {
public:
  explicit TInFolder(const std::filesystem::path& folder);
  ~TInFolder();
  TInFolder(const TInFolder&) = delete;
  TInFolder& operator=(const TInFolder&) = delete;

private:
  std::filesystem::path previous_;
};

// Makes every write past `bytes` into a file fail, as on a full disk.
class TFileSizeLimit {
public:
  explicit TFileSizeLimit(rlim_t bytes);
  ~TFileSizeLimit();
  TFileSizeLimit(const TFileSizeLimit&) = delete;
  TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
  rlimit previous_{};
  void (*previousHandler_)(int);
};

} // namespace vel::test
