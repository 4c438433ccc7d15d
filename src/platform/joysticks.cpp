/*
 * Implements the joystick interfaces twice: over SDL2's raw joystick API, and over in-memory pads
 * that tests and headless runs drive. TSdlJoysticks starts SDL's joystick subsystem and opens
 * TSdlJoystick devices by index. TVirtualJoysticks hands out TVirtualJoystick views that share a
 * Pad with the caller, so a change to the pad shows on the next Read.
 */
#include "platform/joysticks.h"

#include <SDL.h>

#include <algorithm>

namespace vel {

namespace {

// Hundredths of a degree, clockwise from up, for SDL's hat bits; -1 centred.
int32_t HatAngle(uint8_t hat) {
  // Only the eight single directions map, in steps of 4500; SDL_HAT_CENTERED and any other bit
  // pattern give -1.
  switch (hat) {
  case SDL_HAT_UP: return 0;
  case SDL_HAT_RIGHTUP: return 4500;
  case SDL_HAT_RIGHT: return 9000;
  case SDL_HAT_RIGHTDOWN: return 13500;
  case SDL_HAT_DOWN: return 18000;
  case SDL_HAT_LEFTDOWN: return 22500;
  case SDL_HAT_LEFT: return 27000;
  case SDL_HAT_LEFTUP: return 31500;
  default: return -1;
  }
}

class TSdlJoystick : public TJoystickDevice {
public:
  explicit TSdlJoystick(SDL_Joystick* joystick)
      : joystick_(joystick), instance_(SDL_JoystickInstanceID(joystick)),
        rumble_(SDL_JoystickHasRumble(joystick) == SDL_TRUE) {
    if (const char* name = SDL_JoystickName(joystick)) name_ = name;
  }
  ~TSdlJoystick() override { SDL_JoystickClose(joystick_); }

  const std::string& ProductName() const override { return name_; }
  int32_t Instance() const override { return instance_; }
  bool CanRumble() const override { return rumble_; }

  bool Read(TJoystickReading& out) override {
    // Refreshes SDL's joystick state before the values below are queried.
    SDL_JoystickUpdate();
    if (!SDL_JoystickGetAttached(joystick_)) return false;
    // Starting from a fresh reading leaves axes the device lacks at 0 and hats at -1; anything
    // beyond 8 axes, 4 hats or 32 buttons is cut off.
    out = TJoystickReading{};
    const int axes = std::min(SDL_JoystickNumAxes(joystick_), 8);
    for (int i = 0; i < axes; ++i) out.axes[i] = SDL_JoystickGetAxis(joystick_, i);
    const int hats = std::min(SDL_JoystickNumHats(joystick_), 4);
    for (int i = 0; i < hats; ++i) out.hats[i] = HatAngle(SDL_JoystickGetHat(joystick_, i));
    const int buttons = std::min(SDL_JoystickNumButtons(joystick_), 32);
    for (int i = 0; i < buttons; ++i) out.buttons[i] = SDL_JoystickGetButton(joystick_, i) ? 128 : 0;
    return true;
  }

private:
  SDL_Joystick* joystick_;
  std::string name_;
  int32_t instance_;
  bool rumble_;
};

class TSdlJoysticks : public TJoysticks {
public:
  ~TSdlJoysticks() override {
    if (started_) SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }

  bool Start(std::string& error) override {
    // Repeated starts do nothing, so the subsystem is initialised once and quit once, in the
    // destructor.
    if (started_) return true;
    if (SDL_InitSubSystem(SDL_INIT_JOYSTICK) != 0) {
      error = SDL_GetError();
      return false;
    }
    started_ = true;
    return true;
  }

  // SDL_NumJoysticks returns a negative number on error, which reads here as no devices.
  int32_t Count() override { return started_ ? std::max(SDL_NumJoysticks(), 0) : 0; }

  std::unique_ptr<TJoystickDevice> Open(int32_t index) override {
    if (!started_) return nullptr;
    SDL_Joystick* joystick = SDL_JoystickOpen(index);
    if (!joystick) return nullptr;
    return std::make_unique<TSdlJoystick>(joystick);
  }

private:
  bool started_ = false;
};

class TVirtualJoystick : public TJoystickDevice {
public:
  explicit TVirtualJoystick(std::shared_ptr<TVirtualJoysticks::Pad> pad) : pad_(std::move(pad)) {}
  const std::string& ProductName() const override { return pad_->name; }
  int32_t Instance() const override { return pad_->instance; }
  bool CanRumble() const override { return pad_->rumble; }
  bool Read(TJoystickReading& out) override {
    // Setting attached to false on the shared pad makes the next Read fail like an unplugged
    // device.
    if (!pad_->attached) return false;
    out = pad_->reading;
    return true;
  }

private:
  std::shared_ptr<TVirtualJoysticks::Pad> pad_;
};

} // namespace

std::unique_ptr<TJoysticks> MakeSdlJoysticks() { return std::make_unique<TSdlJoysticks>(); }

std::shared_ptr<TVirtualJoysticks::Pad> TVirtualJoysticks::Attach(std::string name, bool rumble) {
  auto pad = std::make_shared<Pad>();
  pad->name = std::move(name);
  // Instances start at 1 and rise with each Attach; a pad listed again through ListAgain keeps its
  // one instance.
  pad->instance = nextInstance_++;
  pad->rumble = rumble;
  pads_.push_back(pad);
  return pad;
}

bool TVirtualJoysticks::Start(std::string& error) {
  // An empty startError_ means success; FailStart makes every later Start fail with its text.
  if (startError_.empty()) return true;
  error = startError_;
  return false;
}

std::unique_ptr<TJoystickDevice> TVirtualJoysticks::Open(int32_t index) {
  if (index < 0 || index >= Count()) return nullptr;
  return std::make_unique<TVirtualJoystick>(pads_[index]);
}

} // namespace vel
