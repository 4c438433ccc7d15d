#include "devices/ksgx_log.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace vel {
namespace {

TKSGXDebugOption options = kgoHaltOnError; // main thread only
int lineCount = 0;                         // lines of this run written so far

void WriteLine(std::string_view message) {
  ++lineCount;
  char number[16];
  std::snprintf(number, sizeof number, "%.5d", lineCount);
  const auto mode = std::ios::binary | (lineCount == 1 ? std::ios::trunc : std::ios::app);
  std::ofstream out("ksgx.debug", mode);
  out << "debug#" << number << " ... " << message << "\r\n";
}

} // namespace

void SetKSGXDebugOption(TKSGXDebugOption option) { options = option; }

TKSGXDebugOption KSGXDebugOption() { return options; }

void KSGXDebugLog(std::string_view message) {
  if (options & kgoDebugMessage)
    WriteLine(message);
}

void KSGXDetailLog(std::string_view message) {
  if (options & kgoDetailedLog)
    KSGXDebugLog(message);
}

int KSGXCheckResult(int result, std::string_view message) {
  if (result != 0) {
    char code[32];
    std::snprintf(code, sizeof code, "(Error Code(%x))", static_cast<unsigned>(result));
    WriteLine(std::string(message) + code);
  }
  return result;
}

void ResetKSGXDebugLog() { lineCount = 0; }

} // namespace vel
