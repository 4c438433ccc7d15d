#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vel {

// Libraries loaded at run time. A Windows-style name such as "DLL\SystemInfo.dll"
// stands for a shared library of our own, found by its base name without regard
// to case ("bregexp.dll" -> "BREGEXP.so") in the engine's library folder ("lib"
// beside the running program) and in any folder added for tests; failing that,
// for the game's own library with the same path and the extension ".so" in the
// game folder, which is native code and so is loaded only when the player
// allowed it. A game's own Windows libraries are never loaded. This is the only
// place that talks to the dynamic loader.

// The engine's library folder: "lib" beside the running executable.
std::filesystem::path EngineLibraryFolder();
// Adds a folder searched after the engine's library folder.
void AddLibrarySearchFolder(const std::filesystem::path& folder);

// Whether the game's own shared libraries may be loaded: the player said so
// when starting the engine. Main thread only; off until set.
void AllowGameLibraries(bool allowed);
bool GameLibrariesAllowed();

// Why the game's library `file` may not be loaded, checked before anything of
// it runs: empty when it may (a regular file whose real place, links
// followed, is inside `folder`; an ELF shared library for this machine; and
// `allowed`), else one short reason. The file must exist.
std::string GameLibraryRefusal(const std::filesystem::path& file, const std::filesystem::path& folder, bool allowed);

// The file standing in for `winPath`, or nothing. A game's library that is
// refused is named on standard error with the reason. Plug-ins are looked up from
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
