#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vel {

// One reading of a joystick in device order: eight axes (X, Y, Z, Rx, Ry, Rz and
// two sliders) in -32768..32767, four hats in hundredths of a degree clockwise
// from up (-1 centred), thirty-two buttons (128 held, 0 not).
struct TJoystickReading {
  std::array<int32_t, 8> axes{};
  std::array<int32_t, 4> hats{-1, -1, -1, -1};
  std::array<uint8_t, 32> buttons{};
};

// An opened joystick. Read may be called from any one thread at a time.
class TJoystickDevice {
public:
  virtual ~TJoystickDevice() = default;
  virtual const std::string& ProductName() const = 0;
  // Identifies the device while it stays attached; two openings of one device share it.
  virtual int32_t Instance() const = 0;
  virtual bool CanRumble() const = 0;
  // False when the device is gone or cannot be read.
  virtual bool Read(TJoystickReading& out) = 0;
};

// The joysticks of the machine.
class TJoysticks {
public:
  virtual ~TJoysticks() = default;
  // Starts the joystick subsystem; false (with `error` set) when it cannot run.
  virtual bool Start(std::string& error) = 0;
  // Devices attached now, in the system's order.
  virtual int32_t Count() = 0;
  // Opens device `index` of Count(); null when it cannot be opened.
  virtual std::unique_ptr<TJoystickDevice> Open(int32_t index) = 0;
};

// Raw joysticks through SDL2 (buttons and axes in device order, not a
// game-controller mapping). Works without a display, so tests attach SDL's
// virtual joysticks to it.
std::unique_ptr<TJoysticks> MakeSdlJoysticks();

// Pads held in memory: tests and headless runs attach them and set what they read.
class TVirtualJoysticks : public TJoysticks {
public:
  struct Pad {
    std::string name;
    int32_t instance = 0;
    bool rumble = false;
    bool attached = true;
    TJoystickReading reading;
  };

  // Attaches a pad; returns it so a test can change its reading and state.
  std::shared_ptr<Pad> Attach(std::string name, bool rumble = false);
  // The same device listed again under its instance (as a system may list one twice).
  void ListAgain(const std::shared_ptr<Pad>& pad) { pads_.push_back(pad); }
  void FailStart(std::string error) { startError_ = std::move(error); }

  bool Start(std::string& error) override;
  int32_t Count() override { return static_cast<int32_t>(pads_.size()); }
  std::unique_ptr<TJoystickDevice> Open(int32_t index) override;

private:
  std::vector<std::shared_ptr<Pad>> pads_;
  std::string startError_;
  int32_t nextInstance_ = 1;
};

} // namespace vel
