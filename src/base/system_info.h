#pragma once
#include "base/dll_object.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vel {

// The system-information library "DLL\SystemInfo.dll": text answers about the
// machine ("mem,avail", "mem,total", "drive,avail", "drive,total" and the keys of
// the system report) through its one export "Get".
class TDllSystemInfo final : public TDLLObject {
public:
  // The library's answer for `key`, or empty when it has none (or no "Get").
  std::string GetValue(std::string_view key) const;

protected:
  // Binds "Get" when present; a library without it still counts as loaded.
  bool BindEntries() override;

private:
  using TGetEntry = int32_t (*)(const char* key, char* buffer);
  TGetEntry get_ = nullptr;
};

// Size of the answer buffer handed to "Get".
constexpr size_t SystemInfoBufferSize = 1024;

// Replaces the global instance with a new one and loads `path` into it.
bool LoadSystemInfoDLL(std::string_view path);
// Frees the global instance.
void FreeSystemInfoDLL();
// The global instance, or nullptr.
TDllSystemInfo* SystemInfoDLL();

// 32 upper-case hexadecimal digits made from a new random GUID.
std::string CreateUniqueId();

} // namespace vel
