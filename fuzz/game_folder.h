#pragma once
// A game folder for targets whose code reads and writes beside the game (the
// save folder, the error log). The fuzzer's own paths (corpus, artifacts) may
// be relative, so the folder is the current one only while an input runs.
#include "base/error_log.h"
#include "platform/paths.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace vel::fuzz {

class TGameFolder {
public:
  TGameFolder() {
    // In memory where possible: every save is flushed to the disk, which costs
    // milliseconds per input on a real one.
    const std::filesystem::path parent =
        std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path();
    std::string pattern = (parent / "vel_fuzz_game_XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
    std::filesystem::create_directory(path_ / "SaveData");
    // Error-log lines stay in memory: a file would grow with every input.
    KeepErrorLogInMemory();
  }
  ~TGameFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TGameFolder(const TGameFolder&) = delete;
  TGameFolder& operator=(const TGameFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

  // The folder made on first use, removed when the process exits normally.
  static TGameFolder& Instance() {
    static TGameFolder folder;
    return folder;
  }

private:
  std::filesystem::path path_;
};

// Makes the game folder current for its lifetime, then returns to the folder before.
class TInGameFolder {
public:
  TInGameFolder() : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(TGameFolder::Instance().Path());
    ForgetFolderListing();  // relative listings of the other folder must not be reused
  }
  ~TInGameFolder() {
    std::filesystem::current_path(previous_);
    ForgetFolderListing();
  }
  TInGameFolder(const TInGameFolder&) = delete;
  TInGameFolder& operator=(const TInGameFolder&) = delete;

private:
  std::filesystem::path previous_;
};

} // namespace vel::fuzz
