/*
 * Loads a run-time library once per object through FindLibrary and TLibrary, records the path it
 * came from, then hands over to the subclass's BindEntries, which finds entry points through
 * GetProc.
 */
#include "base/dll_object.h"

#include "platform/sjis.h"

namespace vel {

namespace {

std::string_view Trimmed(std::string_view text) {
  // Any byte up to the space, control characters included, counts as blank.
  const auto isSpace = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
  return text;
}

} // namespace

bool TDLLObject::LoadDLL(std::string_view path) {
  if (library_) return false;
  const auto file = FindLibrary(Trimmed(path));
  if (!file) return false;
  library_ = TLibrary::Open(*file);
  if (!library_) return false;

  const std::string systemPath = library_->FilePath().string();
  // The system's UTF-8 path is stored as Shift-JIS, or unchanged when it cannot be converted.
  if (systemPath.empty()) {
    modulePath_ = Trimmed(path);
  } else {
    modulePath_ = Utf8ToSjis(systemPath).value_or(systemPath);
  }
  return BindEntries();
}

bool TDLLObject::GetProc(const char* name, void*& proc) const {
  proc = library_ ? library_->Symbol(name) : nullptr;
  return proc != nullptr;
}

} // namespace vel
