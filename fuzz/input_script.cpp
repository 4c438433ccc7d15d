// Parses arbitrary text as an input replay file: every accepted event is on a
// frame at or after 0 with a key code of the virtual-key table.
#include "platform/virtual_keys.h"
#include "shell/input_script.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  const auto script = vel::TInputScript::Parse(std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (!script) {
    if (error.empty()) std::abort();
    return 0;
  }
  for (const auto& [frame, events] : script->Events()) {
    if (frame < 0) std::abort();
    for (const vel::TInputEvent& event : events)
      if (event.key < 0 || event.key >= vel::vk::Count) std::abort();
  }
  return 0;
}
