/*
 * Binds an optional external library whose SRReplace entry edits a line in place inside a fixed
 * buffer. One module-wide binding is kept: LoadScriptReplaceDLL replaces it, FreeScriptReplaceDLL
 * drops it and ScriptReplaceDLL hands it out, or nullptr.
 */
#include "script/reader/script_replace.h"

#include "platform/library_loader.h"
#include "platform/sjis.h"

#include <array>
#include <cstring>
#include <memory>

namespace vel {

namespace {
std::unique_ptr<TScriptReplaceDLL> binding;
} // namespace

TScriptReplaceDLL::TScriptReplaceDLL(std::string_view path) {
  if (LoadDLL(path)) return;
  // When Loaded() is true after a failed LoadDLL, the error names the entry. Otherwise it reports
  // the library as not found, with the path FindLibrary resolved, or else the given path.
  if (Loaded()) throw EScriptReplaceError(Sjis("関数(SRReplace)の所得に失敗しました"));
  const auto found = FindLibrary(path);
  throw EScriptReplaceError("Not Found SCRREP.DLL \r\n(" + (found ? found->Path().string() : std::string(path)) + ")");
}

std::string TScriptReplaceDLL::FileName() const { return ModulePath().empty() ? "SCRREP.dll" : ModulePath(); }

bool TScriptReplaceDLL::BindEntries() { return GetProc("SRReplace", replace_); }

std::string TScriptReplaceDLL::Replace(std::string_view line) const {
  // The buffer needs one byte for the terminating zero; a 1023-byte line fits, with its zero at
  // index 1023.
  if (line.size() >= kBufferSize) return std::string(line);
  std::array<char, kBufferSize> buffer{};
  std::memcpy(buffer.data(), line.data(), line.size());
  replace_(buffer.data());
  buffer.back() = 0; // the library may have filled the buffer without a terminator
  return std::string(buffer.data());
}

bool LoadScriptReplaceDLL(std::string_view path) {
  // The old binding goes first, so a failed load leaves no binding at all.
  binding.reset();
  if (!FindLibrary(path)) return false;
  try {
    binding = std::make_unique<TScriptReplaceDLL>(path);
  } catch (const EScriptReplaceError&) {
    return false;
  }
  return true;
}

void FreeScriptReplaceDLL() { binding.reset(); }

const TScriptReplaceDLL* ScriptReplaceDLL() { return binding.get(); }

} // namespace vel
