#pragma once
#include <cstdint>
#include <string_view>

namespace vel {

// The display component's debug options, a set of these bits.
using TKSGXDebugOption = uint32_t;
// Kept for the option set the main form assigns; a failed call is logged and
// returned to its caller instead of stopping the program.
inline constexpr TKSGXDebugOption kgoHaltOnError = 1;
inline constexpr TKSGXDebugOption kgoDebugMessage = 2;
inline constexpr TKSGXDebugOption kgoDetailedLog = 4;

// The options of every display component of the process: the last one assigned rules.
void SetKSGXDebugOption(TKSGXDebugOption option);
TKSGXDebugOption KSGXDebugOption();

// With kgoDebugMessage: a line "debug#NNNNN ... message" of "ksgx.debug" in the
// game folder (TDeviceDebugLog); the first line of a run starts the file afresh.
void KSGXDebugLog(std::string_view message);
// KSGXDebugLog, only with kgoDetailedLog as well.
void KSGXDetailLog(std::string_view message);
// A non-zero result writes message + "(Error Code(<hex>))" to "ksgx.debug"
// whatever the options, so a failure is never silent; returns the result.
int KSGXCheckResult(int result, std::string_view message);
// The next line starts the file afresh and the numbering from 1.
void ResetKSGXDebugLog();

} // namespace vel
