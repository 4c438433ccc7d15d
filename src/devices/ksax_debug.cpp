#include "devices/ksax_debug.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace vel {

namespace {

std::atomic<TKSAXDebugOption> option{kaoHaltOnError};
std::mutex logMutex;
int logLines = 0; // guarded by logMutex

[[noreturn]] void Halt(std::string_view message) {
  std::fprintf(stderr, "vel: sound: %.*s\n", static_cast<int>(message.size()), message.data());
  std::fflush(stderr);
  std::_Exit(EXIT_FAILURE);
}

} // namespace

void SetKSAXDebugOption(TKSAXDebugOption value) { option = value; }
TKSAXDebugOption KSAXDebugOption() { return option; }

void KSAXDebugLog(std::string_view message) {
  if (option & kaoDebugMessage) {
    std::lock_guard lock(logMutex);
    ++logLines;
    if (std::FILE* file = std::fopen("ksax.debug", logLines == 1 ? "wb" : "ab")) {
      std::fprintf(file, "debug#%.5d ... %.*s\r\n", logLines, static_cast<int>(message.size()), message.data());
      std::fclose(file);
    }
  }
  if (option & kaoExceptOnError) throw EKSAX(std::string(message));
}

void KSAXReportError(std::string_view message) {
  KSAXDebugLog(message);
  if (option & kaoHaltOnError) Halt(message);
}

int32_t KSAXCheckResult(int32_t result, std::string_view message) {
  if (result == 0) return result;
  char code[32];
  std::snprintf(code, sizeof code, "(Error Code(%x))", static_cast<uint32_t>(result));
  KSAXReportError(std::string(message) + code);
  return result;
}

} // namespace vel
