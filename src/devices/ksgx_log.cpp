/*
 * Holds the display component's debug options and its single debug log. Ordinary messages are
 * gated by those options, while failed results are always written.
 */
#include "devices/ksgx_log.h"

#include "devices/device_debug_log.h"

#include <cstdio>
#include <string>

namespace vel {
namespace {

TKSGXDebugOption options = kgoHaltOnError; // main thread only
TDeviceDebugLog debugLog("ksgx.debug");    // main thread only

} // namespace

void SetKSGXDebugOption(TKSGXDebugOption option) { options = option; }

TKSGXDebugOption KSGXDebugOption() { return options; }

// Messages are dropped unless kgoDebugMessage is set.
void KSGXDebugLog(std::string_view message) {
  if (options & kgoDebugMessage)
    debugLog.Write(message);
}

void KSGXDetailLog(std::string_view message) {
  if (options & kgoDetailedLog)
    KSGXDebugLog(message);
}

int KSGXCheckResult(int result, std::string_view message) {
  if (result != 0) {
    char code[32];
    // The result is printed in hex, so 255 appears as "(Error Code(ff))".
    std::snprintf(code, sizeof code, "(Error Code(%x))", static_cast<unsigned>(result));
    debugLog.Write(std::string(message) + code);
  }
  return result;
}

void ResetKSGXDebugLog() { debugLog.Restart(); }

} // namespace vel
