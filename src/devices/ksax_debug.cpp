/*
 * Holds the sound unit's single failure policy, shared by every component. The option is atomic,
 * the log file is written under a mutex, and reports and checks pass through KSAXDebugLog before
 * an optional halt.
 */
#include "devices/ksax_debug.h"

#include "devices/device_debug_log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>

namespace vel {

namespace {

std::atomic<TKSAXDebugOption> option{kaoHaltOnError};
std::mutex logMutex;
TDeviceDebugLog debugLog("ksax.debug"); // guarded by logMutex

[[noreturn]] void Halt(std::string_view message) {
  std::fprintf(stderr, "vel: sound: %.*s\n", static_cast<int>(message.size()), message.data());
  // Flushed here because _Exit runs no destructors and flushes no streams.
  std::fflush(stderr);
  std::_Exit(EXIT_FAILURE);
}

} // namespace

void SetKSAXDebugOption(TKSAXDebugOption value) { option = value; }
TKSAXDebugOption KSAXDebugOption() { return option; }

void KSAXDebugLog(std::string_view message) {
  if (option & kaoDebugMessage) {
    std::lock_guard lock(logMutex);
    debugLog.Write(message);
  }
  if (option & kaoExceptOnError) throw EKSAX(std::string(message));
}

void ResetKSAXDebugLog() {
  std::lock_guard lock(logMutex);
  debugLog.Restart();
}

void KSAXReportError(std::string_view message) {
  KSAXDebugLog(message);
  // With both kaoExceptOnError and kaoHaltOnError set, the throw in KSAXDebugLog happens first, so
  // the halt is never reached.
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
