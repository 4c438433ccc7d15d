#pragma once
#include <cstdint>
#include <stdexcept>
#include <string_view>

namespace vel {

// What the sound component does with a failure.
enum TKSAXDebugFlag : uint8_t {
  kaoHaltOnError = 1,   // stop the program at once
  kaoDebugMessage = 2,  // write the message to "ksax.debug"
  kaoExceptOnError = 4, // raise EKSAX with the message
};
using TKSAXDebugOption = uint8_t;

class EKSAX : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The options of the sound component's unit (the last component to set them rules).
void SetKSAXDebugOption(TKSAXDebugOption option);
TKSAXDebugOption KSAXDebugOption();

// With kaoDebugMessage writes "debug#nnnnn ... message" to "ksax.debug" in the
// game folder (the first line of a run truncates it); then, with
// kaoExceptOnError, throws EKSAX with the message.
void KSAXDebugLog(std::string_view message);

// The next line starts "ksax.debug" afresh and the numbering from 1.
void ResetKSAXDebugLog();

// KSAXDebugLog, then a stop of the program with kaoHaltOnError.
void KSAXReportError(std::string_view message);

// A failure code of zero passes. Anything else logs the message and the code
// ("(Error Code(%x))") and stops the program with kaoHaltOnError. Returns `result`.
int32_t KSAXCheckResult(int32_t result, std::string_view message);

// The code the sound layer's failed calls report.
constexpr int32_t kSoundCallFailed = static_cast<int32_t>(0x80004005u);

} // namespace vel
