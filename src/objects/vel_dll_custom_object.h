#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/system_data.h"
#include "objects/script_object_dll.h"

namespace vel {

// The plug-in libraries the game's settings name ("DLLObject[n]"), loaded at
// start in slot order and unloaded in the same order.
class TVelDLLCustomObject {
public:
  // Says which slot was skipped and why, in one line (UTF-8).
  using TReport = std::function<void(const std::string& line)>;

  // Loads every configured slot that may be used. A slot whose file does not
  // exist is passed over silently; one that is refused (plug-ins not allowed,
  // not a plain name in the DLL folder, a Windows or foreign library, not
  // loadable, lacking an entry) is reported and skipped, and the rest load.
  TVelDLLCustomObject(const TSystemData& config, const std::filesystem::path& gameFolder, bool allowed, TReport report);
  ~TVelDLLCustomObject();
  TVelDLLCustomObject(const TVelDLLCustomObject&) = delete;
  TVelDLLCustomObject& operator=(const TVelDLLCustomObject&) = delete;

  size_t Count() const { return libraries_.size(); }
  // The lower-cased class name of the library loaded `index`-th.
  const std::string& Name(size_t index) const { return libraries_[index]->ClassName(); }
  // An instance of the first loaded class whose name equals the keyword in
  // any case; null when none does.
  std::unique_ptr<TScriptObjectClass> Create(std::string_view classKeyword);

private:
  std::vector<std::unique_ptr<TScriptObjectDLL>> libraries_;
};

} // namespace vel
