#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace vel {

// Libraries loaded at run time. A Windows-style name such as "DLL\SystemInfo.dll"
// stands for a shared library of our own, found by its base name without regard
// to case ("bregexp.dll" -> "BREGEXP.so") in the engine's library folder ("lib"
// beside the running program) and in any folder added for tests; failing that,
// for a plug-in with the same path and the extension ".so" in the game folder.
// A game's own Windows libraries are never loaded. This is the only place that
// talks to the dynamic loader.

// The engine's library folder: "lib" beside the running executable.
std::filesystem::path EngineLibraryFolder();
// Adds a folder searched after the engine's library folder.
void AddLibrarySearchFolder(const std::filesystem::path& folder);

// The file standing in for `winPath`, or nothing. Plug-ins are looked up from
// `gameFolder` (empty: the current folder), never from outside it.
std::optional<std::filesystem::path> FindLibrary(std::string_view winPath,
                                                 const std::filesystem::path& gameFolder = {});

// A loaded shared library, unloaded when the object goes away.
class TLibrary {
public:
  // Loads the file at `path` (made absolute, so the system's search path is never
  // used); nothing when it cannot be loaded.
  static std::unique_ptr<TLibrary> Open(const std::filesystem::path& path);
  ~TLibrary();
  TLibrary(const TLibrary&) = delete;
  TLibrary& operator=(const TLibrary&) = delete;

  // The exported symbol, or nullptr.
  void* Symbol(const char* name) const;
  // The file the system loaded, as it reports it (empty when it cannot tell).
  std::filesystem::path FilePath() const;

private:
  explicit TLibrary(void* handle) : handle_(handle) {}
  void* handle_;
};

} // namespace vel
