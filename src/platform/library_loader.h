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

// A library file found for loading: one of the engine's own, named by its
// path, or one of the game's, held open from its check on and loaded from that
// open file, never by its name again.
class TLibraryFile {
public:
  explicit TLibraryFile(std::filesystem::path path, std::string loadName = {})
      : path_(std::move(path)), loadName_(std::move(loadName)) {}
  const std::filesystem::path& Path() const { return path_; }
  // The name handed to the dynamic loader.
  std::string LoadName() const { return loadName_.empty() ? path_.string() : loadName_; }

private:
  std::filesystem::path path_;
  std::string loadName_;
};

// The game's library at `path` (relative to `gameFolder`, empty: the current
// folder), opened beneath the game folder and checked before anything of it
// runs: a regular file reached without leaving the game folder, an ELF shared
// library for this machine, and `allowed`. Nothing when it may not be loaded,
// with one short reason in `reason` (left empty when there is no such file).
std::optional<TLibraryFile> OpenGameLibrary(const std::filesystem::path& path,
                                            const std::filesystem::path& gameFolder, bool allowed,
                                            std::string& reason);

// The file standing in for `winPath`, or nothing. A game's library that is
// refused is named on standard error with the reason. Plug-ins are looked up from
// `gameFolder` (empty: the current folder), never from outside it.
std::optional<TLibraryFile> FindLibrary(std::string_view winPath, const std::filesystem::path& gameFolder = {});

// A loaded shared library, unloaded when the object goes away.
class TLibrary {
public:
  // Loads the file at `path` (made absolute, so the system's search path is never
  // used); nothing when it cannot be loaded.
  static std::unique_ptr<TLibrary> Open(const std::filesystem::path& path);
  static std::unique_ptr<TLibrary> Open(const TLibraryFile& file);
  // Loads one of the system's libraries by its versioned name ("libz.so.1")
  // through the system's search path, binding its functions as they are
  // first called, as a library the program was linked with; nothing when it
  // cannot be loaded, with the loader's reason in `reason`.
  static std::unique_ptr<TLibrary> OpenSystem(const std::string& soname, std::string& reason);
  ~TLibrary();
  TLibrary(const TLibrary&) = delete;
  TLibrary& operator=(const TLibrary&) = delete;

  // The exported symbol, or nullptr.
  void* Symbol(const char* name) const;
  // The file the system loaded, as it reports it (empty when it cannot tell);
  // for a game's library, the file as found.
  std::filesystem::path FilePath() const;

private:
  TLibrary(void* handle, std::filesystem::path path) : handle_(handle), path_(std::move(path)) {}
  void* handle_;
  std::filesystem::path path_; // the file as found, for a library loaded from an open file
};

} // namespace vel
