#pragma once
#include "base/dll_object.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace vel {

class EScriptReplaceError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The optional line-replacement library "DLL\SCRREP.dll": its one entry
// SRReplace edits a zero-terminated line in place within a 1024-byte buffer.
class TScriptReplaceDLL final : public TDLLObject {
public:
  static constexpr size_t kBufferSize = 1024;

  // Loads and binds the library; throws EScriptReplaceError when it cannot be
  // loaded or has no SRReplace.
  explicit TScriptReplaceDLL(std::string_view path);

  // The module's full path, else "SCRREP.dll".
  std::string FileName() const;

  // The line after the library's edit. A line that does not fit the buffer with
  // its terminating zero (1024 bytes or more) passes unchanged.
  std::string Replace(std::string_view line) const;

protected:
  bool BindEntries() override;

private:
  using TReplaceEntry = int (*)(char* buffer);
  TReplaceEntry replace_ = nullptr;
};

// Frees the current binding; binds the library when it exists and loads.
bool LoadScriptReplaceDLL(std::string_view path);
void FreeScriptReplaceDLL();
// The bound library, or nullptr.
const TScriptReplaceDLL* ScriptReplaceDLL();

} // namespace vel
