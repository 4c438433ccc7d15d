/*
 * Loads script plug-in libraries and hands out their instances. PlugInFile checks the configured
 * name. The TScriptObjectDLL constructor resolves every entry and then calls the library's
 * initialize entry. Create asks the library for a handle, records it in live_ and wraps it in a
 * TInstance, which holds a weak copy of the alive_ flag and stops calling in once the library is
 * destroyed. The library's destructor destroys any handles still in live_ before calling its
 * finalize entry.
 */
#include "objects/script_object_dll.h"

#include <cstring>

#include "base/sjis_text.h"
#include "platform/sjis.h"

namespace vel {

namespace fs = std::filesystem;

namespace {

// A plug-in instance bound to its library until one of them goes away.
class TInstance final : public TScriptObjectClass {
public:
  TInstance(TScriptObjectDLL& library, std::weak_ptr<bool> alive, int32_t handle)
      : library_(library), alive_(std::move(alive)), handle_(handle) {}
  ~TInstance() override {
    // A library already gone has destroyed this handle itself, so nothing is called.
    if (!alive_.expired()) library_.Destroy(handle_);
  }
  void Reset() override {
    if (!alive_.expired()) library_.Init(handle_);
  }
  int32_t Op(std::string_view command, intptr_t argument) override {
    return alive_.expired() ? 0 : library_.Op(handle_, command, argument);
  }

private:
  TScriptObjectDLL& library_;
  std::weak_ptr<bool> alive_;
  int32_t handle_;
};

} // namespace

std::optional<TLibraryFile> PlugInFile(std::string_view configured, const fs::path& gameFolder, bool allowed,
                                       std::string& reason) {
  reason.clear();
  std::string name(configured);
  for (const char* prefix : {"DLL\\", "DLL/", "dll\\", "dll/"})
    if (name.starts_with(prefix)) name.erase(0, 4);
  // Any remaining separator or drive colon is refused, so only a file directly in the DLL folder
  // is accepted.
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\:") != std::string::npos) {
    reason = "not a plain file name in the game's DLL folder";
    return std::nullopt;
  }
  return OpenGameLibrary(fs::path("DLL") / name, gameFolder, allowed, reason);
}

TScriptObjectDLL::TScriptObjectDLL(const TLibraryFile& file, std::string className)
    : library_(TLibrary::Open(file)), className_(SJISLowerCase(className)) {
  if (!library_) throw EPlugInError("Not Found ObjectDLL \r\n(" + file.Path().filename().string() + ")");
  const auto entry = [this](const char* name, bool required) {
    void* symbol = library_->Symbol(name);
    if (!symbol && required) throw EPlugInError(Sjis("関数(") + name + Sjis(")の所得に失敗しました"));
    return symbol;
  };
  const auto initialize = reinterpret_cast<TVoid>(entry("_DLLInitialize", true));
  finalize_ = reinterpret_cast<TVoid>(entry("_DLLFinalize", true));
  create_ = reinterpret_cast<TCreate>(entry("ObjectCreate", true));
  destroy_ = reinterpret_cast<THandle>(entry("ObjectDestroy", true));
  init_ = reinterpret_cast<THandle>(entry("ObjectInit", true));
  op_ = reinterpret_cast<TOp>(entry("ObjectOP", true));
  initialize();
}

TScriptObjectDLL::~TScriptObjectDLL() {
  // Instances see the library as gone before any handle is destroyed.
  alive_.reset();
  while (!live_.empty()) Destroy(*live_.begin());
  finalize_();
}

std::unique_ptr<TScriptObjectClass> TScriptObjectDLL::Create() {
  const int32_t handle = create_();
  live_.insert(handle);
  return std::make_unique<TInstance>(*this, alive_, handle);
}

int32_t TScriptObjectDLL::Op(int32_t handle, std::string_view command, intptr_t argument) {
  // Unknown or already destroyed handles answer 0 without calling the library.
  if (command.empty() || !live_.contains(handle)) return 0;
  char buffer[256] = {};
  size_t length = 0;
  while (length < command.size()) {
    const size_t size = SJISCharSize(command, length);
    // Copies whole characters, at most 255 bytes, so the last byte stays zero: a double-byte
    // character that would end past byte 255 stops the copy at 254.
    if (length + size > sizeof buffer - 1) break;
    length += size;
  }
  std::memcpy(buffer, command.data(), length);
  return op_(handle, buffer, argument);
}

void TScriptObjectDLL::Init(int32_t handle) {
  if (live_.contains(handle)) init_(handle);
}

void TScriptObjectDLL::Destroy(int32_t handle) {
  // Only a handle still in live_ reaches the library, so destroying a handle twice calls the
  // library once.
  if (live_.erase(handle)) destroy_(handle);
}

} // namespace vel
