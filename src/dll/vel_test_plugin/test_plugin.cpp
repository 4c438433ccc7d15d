// A plug-in object library for the tests. Each call appends a line to
// "plugin_events.txt" in the current folder: "initialize", "create 1",
// "init 1", "op 1 <command length> <command>", "destroy 1", "finalize".
// ObjectOP answers "pass" with 0, "take" with 1 and "echo" with 2, copying the
// exchange record's values and texts one slot on, and filling the last text
// slot without a terminator.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/vel_plugin.h"

namespace {

int32_t next = 0;

void Record(const std::string& line) {
  if (FILE* f = std::fopen("plugin_events.txt", "ab")) {
    std::fputs((line + "\n").c_str(), f);
    std::fclose(f);
  }
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void _DLLInitialize(void) { Record("initialize"); }
__attribute__((visibility("default"))) void _DLLFinalize(void) { Record("finalize"); }
__attribute__((visibility("default"))) int32_t ObjectCreate(void) {
  Record("create " + std::to_string(++next));
  return next;
}
__attribute__((visibility("default"))) void ObjectDestroy(int32_t handle) { Record("destroy " + std::to_string(handle)); }
__attribute__((visibility("default"))) void ObjectInit(int32_t handle) { Record("init " + std::to_string(handle)); }
__attribute__((visibility("default"))) int32_t ObjectOP(int32_t handle, const char* command, intptr_t argument) {
  Record("op " + std::to_string(handle) + " " + std::to_string(std::strlen(command)) + " " + command);
  if (std::strcmp(command, "take") == 0) return 1;
  if (std::strcmp(command, "echo") != 0 || argument == 0) return 0;
  auto* record = reinterpret_cast<VelPluginExchange*>(argument);
  for (int i = VEL_PLUGIN_SLOTS - 1; i > 0; --i) {
    record->values[i] = record->values[i - 1];
    std::memcpy(record->texts[i], record->texts[i - 1], VEL_PLUGIN_TEXT_BYTES);
  }
  record->values[0] = 0;
  std::memset(record->texts[0], 0, VEL_PLUGIN_TEXT_BYTES);
  std::memset(record->texts[VEL_PLUGIN_SLOTS - 1], 'z', VEL_PLUGIN_TEXT_BYTES);
  return 2;
}

}
