#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>

#include "objects/text_objects.h"
#include "platform/library_loader.h"

namespace vel {

// A plug-in library that exists but cannot be used: not loadable or lacking an entry.
class EPlugInError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Where the configured plug-in `configured` ("name" or "DLL\name") may be
// loaded from: a plain file name in the game's "DLL" folder, a regular file
// reached without leaving the game folder (neither the file nor the folder may
// be a link that leads out), an ELF library for this machine, and only when
// the player allowed plug-ins. Nothing is loaded here. Returns the file, held
// open for loading, or sets `reason` to why the plug-in is skipped; a file
// that does not exist is skipped with an empty reason.
std::optional<TLibraryFile> PlugInFile(std::string_view configured, const std::filesystem::path& gameFolder,
                                       bool allowed, std::string& reason);

// A loaded plug-in library and its live instances. Every entry is resolved
// before "_DLLInitialize" runs; going away destroys the instances still alive,
// calls "_DLLFinalize" and unloads the library last.
class TScriptObjectDLL {
public:
  // Throws EPlugInError.
  TScriptObjectDLL(const TLibraryFile& file, std::string className);
  ~TScriptObjectDLL();
  TScriptObjectDLL(const TScriptObjectDLL&) = delete;
  TScriptObjectDLL& operator=(const TScriptObjectDLL&) = delete;

  // The class name in lower case.
  const std::string& ClassName() const { return className_; }
  // A new instance ("ObjectCreate").
  std::unique_ptr<TScriptObjectClass> Create();
  // "ObjectOP" with the command in a zero-filled 256-byte buffer, cut at a
  // character boundary; an empty command answers 0 without a call.
  int32_t Op(int32_t handle, std::string_view command, intptr_t argument);
  void Init(int32_t handle);
  void Destroy(int32_t handle);

private:
  using TVoid = void (*)();
  using TCreate = int32_t (*)();
  using THandle = void (*)(int32_t);
  using TOp = int32_t (*)(int32_t, const char*, intptr_t);

  std::unique_ptr<TLibrary> library_;
  std::string className_;
  TVoid finalize_ = nullptr;
  TCreate create_ = nullptr;
  THandle destroy_ = nullptr;
  THandle init_ = nullptr;
  TOp op_ = nullptr;
  std::set<int32_t> live_;
  // Instances check it before calling into a library that may be gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace vel
