#pragma once
#include "platform/library_loader.h"

#include <memory>
#include <string>
#include <string_view>

namespace vel {

// Base for binding a library loaded at run time: loads it, remembers where it
// came from, frees it again, and lets the subclass look up its entry points.
// Windows-style names ("DLL\SystemInfo.dll") load the library that stands in for
// them (see FindLibrary).
class TDLLObject {
public:
  TDLLObject() = default;
  virtual ~TDLLObject() = default;
  TDLLObject(const TDLLObject&) = delete;
  TDLLObject& operator=(const TDLLObject&) = delete;

  // False without doing anything when a library is already loaded or nothing
  // stands in for `path`; false when it cannot be loaded; else BindEntries.
  bool LoadDLL(std::string_view path);
  // True when a library is loaded and exports `name`; `proc` is nullptr otherwise.
  bool GetProc(const char* name, void*& proc) const;
  template <class TFunction>
  bool GetProc(const char* name, TFunction& proc) const {
    void* symbol = nullptr;
    const bool found = GetProc(name, symbol);
    proc = reinterpret_cast<TFunction>(symbol);
    return found;
  }

  bool Loaded() const { return library_ != nullptr; }
  // The loaded file as the system names it (Shift-JIS), else the trimmed path given.
  const std::string& ModulePath() const { return modulePath_; }

protected:
  virtual bool BindEntries() = 0;

private:
  std::unique_ptr<TLibrary> library_;
  std::string modulePath_;
};

} // namespace vel
