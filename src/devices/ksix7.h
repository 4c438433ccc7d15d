#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "devices/device_debug_log.h"
#include "platform/joysticks.h"

namespace vel {

// What the input component does with a failure.
enum TKSIXDebugFlag : uint8_t {
  kioHaltOnError = 1,
  kioDebugMessage = 2, // write the message to "ksix.debug"
  kioExceptOnError = 4,
};
using TKSIXDebugOption = uint8_t;

// The combined joystick state: X, Y, Z, Rx, Ry, Rz and two sliders, four
// point-of-view values (hundredths of a degree, -1 centred), 32 button bytes.
struct TKSIXJoyState {
  int32_t lX = 0, lY = 0, lZ = 0;
  int32_t lRx = 0, lRy = 0, lRz = 0;
  std::array<int32_t, 2> rglSlider{};
  std::array<int32_t, 4> rgdwPOV{-1, -1, -1, -1};
  std::array<uint8_t, 32> rgbButtons{};
};

// The joysticks merged into one joystick-shaped state. Device numbers: 0 the
// keyboard and 1 the mouse (both come through the window, so they read
// nothing here), 2 and up the joysticks, those that can rumble first.
// Initialize runs on the main thread; the reads belong to the one thread that
// polls the pads.
class TKSIXEX7 {
public:
  static constexpr int MaxJoysticks = 16;

  explicit TKSIXEX7(TJoysticks& joysticks) : joysticks_(joysticks) {}

  TKSIXDebugOption DebugOption = kioHaltOnError;
  // Percent of each half-axis read as centre; kept within 0..100.
  void SetDeadZone(int32_t percent);
  int32_t DeadZone() const { return deadZone_; }

  // Opens every attached joystick (at most 16, each device once). False when
  // the joystick subsystem cannot run: that goes to standard error (and
  // "ksix.debug") and the game goes on without pads.
  bool Initialize();

  // Reads one device into the combined state, which is cleared first unless
  // `accumulate`. False for a device that is not there or cannot be read.
  bool ReadDevice(int32_t device, bool accumulate);
  // The first device without accumulating, the rest with; true when any read.
  bool ReadDevices(std::span<const int32_t> devices);

  void GetJoyState(TKSIXJoyState& out) const { out = state_; }
  bool IsButtonPressed(int32_t n) const { return n >= 0 && n < 32 && state_.rgbButtons[n] >= 128; }

  int32_t JoystickCount() const { return static_cast<int32_t>(pads_.size()); }
  const std::vector<std::string>& ProductNames() const { return names_; }

private:
  int32_t Scale(int32_t v) const;
  void Log(const std::string& message);

  TJoysticks& joysticks_;
  int32_t deadZone_ = 5;
  std::vector<std::unique_ptr<TJoystickDevice>> pads_;
  std::vector<std::string> names_;
  TKSIXJoyState state_;
  TDeviceDebugLog log_{"ksix.debug"};
};

} // namespace vel
