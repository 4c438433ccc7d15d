/*
 * Opens the attached joysticks through TJoysticks and folds their readings into one TKSIXJoyState.
 * Initialize must run first: it resets the state and fills pads_ and names_ in matching order,
 * with rumble-capable pads first. ReadDevice maps device numbers from 2 upward onto pads_ and
 * passes each axis through the dead zone. It then either replaces the state or merges into it, and
 * ReadDevices chains these calls so that several pads act as one.
 */
#include "devices/ksix7.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace vel {

namespace {

// Of two axis values, the one farther from the centre (the first on a tie).
int32_t Stronger(int32_t a, int32_t b) { return std::abs(int64_t{b}) > std::abs(int64_t{a}) ? b : a; }

} // namespace

// Clamped so that Scale never divides by zero or a negative span.
void TKSIXEX7::SetDeadZone(int32_t percent) { deadZone_ = std::clamp(percent, 0, 100); }

// Always goes to standard error; the file also gets it only with kioDebugMessage.
void TKSIXEX7::Log(const std::string& message) {
  std::fprintf(stderr, "vel: gamepad: %s\n", message.c_str());
  if (!(DebugOption & kioDebugMessage)) return;
  log_.Write(message);
}

bool TKSIXEX7::Initialize() {
  pads_.clear();
  names_.clear();
  state_ = TKSIXJoyState{};
  std::string error;
  if (!joysticks_.Start(error)) {
    Log("joysticks unavailable: " + error);
    return false;
  }
  std::vector<std::unique_ptr<TJoystickDevice>> opened;
  for (int32_t i = 0, n = joysticks_.Count(); i < n; ++i)
    if (auto pad = joysticks_.Open(i)) opened.push_back(std::move(pad));
  // Rumble-capable devices first, then the rest; each device once by its instance.
  std::stable_partition(opened.begin(), opened.end(), [](const auto& pad) { return pad->CanRumble(); });
  for (auto& pad : opened) {
    // Stops at MaxJoysticks, after the rumble-capable pads have taken their places.
    if (static_cast<int>(pads_.size()) == MaxJoysticks) break;
    // The same instance may be opened under two indexes; only its first appearance is kept.
    const bool taken = std::any_of(pads_.begin(), pads_.end(),
                                   [&](const auto& p) { return p->Instance() == pad->Instance(); });
    if (taken) continue;
    names_.push_back(pad->ProductName());
    pads_.push_back(std::move(pad));
  }
  return true;
}

int32_t TKSIXEX7::Scale(int32_t v) const {
  if (deadZone_ == 0) return v;
  // With a dead zone of 5, low is -1638 and high is 1638, both truncated toward zero.
  const int64_t low = -int64_t{deadZone_} * 32768 / 100;
  const int64_t high = int64_t{deadZone_} * 32767 / 100;
  // A dead zone of 100 reads every axis as centred, which also avoids dividing by zero below.
  if (deadZone_ >= 100 || (low <= v && v <= high)) return 0;
  const int64_t edge = v >= 0 ? high : low;
  // Rescales the rest of the half-axis to full range: with 5 percent, 32767 gives (32767 - 1638) *
  // 100 / 95 = 32767.
  return static_cast<int32_t>((v - edge) * 100 / (100 - deadZone_));
}

bool TKSIXEX7::ReadDevice(int32_t device, bool accumulate) {
  // Cleared before the device check, so a non-accumulating read of a missing pad still leaves a
  // centred state.
  if (!accumulate) state_ = TKSIXJoyState{};
  // Devices 0 and 1 give a negative index and read nothing here.
  const int32_t index = device - 2;
  if (index < 0 || index >= JoystickCount()) return false;
  TJoystickReading reading;
  if (!pads_[index]->Read(reading)) return false;
  std::array<int32_t, 8> axes;
  for (size_t i = 0; i < axes.size(); ++i) axes[i] = Scale(reading.axes[i]);
  if (accumulate) {
    // Axes are signed, so a pad adds the one of larger magnitude; hats take the
    // first that is not centred; buttons held on either pad are held.
    const std::array<int32_t*, 8> slots{&state_.lX,  &state_.lY,  &state_.lZ,           &state_.lRx,
                                        &state_.lRy, &state_.lRz, &state_.rglSlider[0], &state_.rglSlider[1]};
    for (size_t i = 0; i < slots.size(); ++i) *slots[i] = Stronger(*slots[i], axes[i]);
    for (size_t i = 0; i < state_.rgdwPOV.size(); ++i)
      if (state_.rgdwPOV[i] == -1) state_.rgdwPOV[i] = reading.hats[i];
    for (size_t i = 0; i < state_.rgbButtons.size(); ++i) state_.rgbButtons[i] |= reading.buttons[i];
    return true;
  }
  state_.lX = axes[0];
  state_.lY = axes[1];
  state_.lZ = axes[2];
  state_.lRx = axes[3];
  state_.lRy = axes[4];
  state_.lRz = axes[5];
  state_.rglSlider = {axes[6], axes[7]};
  state_.rgdwPOV = reading.hats;
  state_.rgbButtons = reading.buttons;
  return true;
}

bool TKSIXEX7::ReadDevices(std::span<const int32_t> devices) {
  bool any = false;
  // ReadDevice is called before the ||, so every device is read even after one has succeeded.
  for (size_t i = 0; i < devices.size(); ++i) any = ReadDevice(devices[i], i > 0) || any;
  return any;
}

} // namespace vel
