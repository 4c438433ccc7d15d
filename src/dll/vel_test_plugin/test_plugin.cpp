// A plug-in object library for the tests. Each call appends a line to
// "plugin_events.txt" in the current folder: "initialize <file name>",
// "create 1", "init 1", "op 1 <command length> <command>", "destroy 1",
// "finalize <file name>". ObjectOP (the command with or without its leading
// backslash) answers "pass" with 0, "take" with 1, "odd" with 7, and with 2:
// "echo", adding the line "echo <value 0> <text 1>", copying the exchange
// record's values and texts one slot on and filling the last text slot
// without a terminator; "wide", answering -5 and,
// without a terminator, 254 "a" and a two-byte character in text slot 0;
// "oom" throws std::bad_alloc and "fail" a std::runtime_error, as a plug-in
// written in C++ may; "hold" never returns, as a command stuck in a frame.
#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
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

// The file name this copy of the library was loaded from (the engine loads a
// game's library through the descriptor it checked it with, so the name the
// loader knows is resolved to the file's own).
std::string FileName() {
  Dl_info info = {};
  if (!dladdr(reinterpret_cast<void*>(&Record), &info) || !info.dli_fname) return "?";
  char real[PATH_MAX];
  const char* name = realpath(info.dli_fname, real) ? real : info.dli_fname;
  const char* slash = std::strrchr(name, '/');
  return slash ? slash + 1 : name;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) void _DLLInitialize(void) { Record("initialize " + FileName()); }
__attribute__((visibility("default"))) void _DLLFinalize(void) { Record("finalize " + FileName()); }
__attribute__((visibility("default"))) int32_t ObjectCreate(void) {
  Record("create " + std::to_string(++next));
  return next;
}
__attribute__((visibility("default"))) void ObjectDestroy(int32_t handle) { Record("destroy " + std::to_string(handle)); }
__attribute__((visibility("default"))) void ObjectInit(int32_t handle) { Record("init " + std::to_string(handle)); }
__attribute__((visibility("default"))) int32_t ObjectOP(int32_t handle, const char* command, intptr_t argument) {
  Record("op " + std::to_string(handle) + " " + std::to_string(std::strlen(command)) + " " + command);
  const std::string word = command[0] == '\\' ? command + 1 : command;
  if (word == "oom") throw std::bad_alloc();
  if (word == "fail") throw std::runtime_error("the plug-in failed");
  if (word == "take") return 1;
  if (word == "odd") return 7;
  if (word == "hold")
    for (;;) pause();
  if (argument == 0) return 0;
  auto* record = reinterpret_cast<VelPluginExchange*>(argument);
  if (word == "wide") {
    record->values[0] = -5;
    std::memset(record->texts[0], 'a', VEL_PLUGIN_TEXT_BYTES - 2);
    record->texts[0][VEL_PLUGIN_TEXT_BYTES - 2] = '\x82';
    record->texts[0][VEL_PLUGIN_TEXT_BYTES - 1] = '\xA0';
    return 2;
  }
  if (word != "echo") return 0;
  Record("echo " + std::to_string(record->values[0]) + " " +
         std::string(record->texts[1], strnlen(record->texts[1], VEL_PLUGIN_TEXT_BYTES)));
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
