#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/joysticks.h"

namespace vel {

// One gamepad for headless runs whose buttons an input script holds. The
// engine's pad thread reads it on its own; Hold waits until that thread has
// read the change and queued its events, so they reach the next frame on
// every run alike. Copies share the pad.
class THeadlessPads final : public TJoysticks {
public:
  THeadlessPads();

  bool Start(std::string&) override { return true; }
  int32_t Count() override { return 1; }
  std::unique_ptr<TJoystickDevice> Open(int32_t index) override;

  // Changes the reading; returns once the pad has been read twice since (the
  // cycle that saw the change has queued its events), at once when no pad
  // thread has opened it. False when the thread stopped reading (2 s).
  bool Change(const std::function<void(TJoystickReading&)>& change);
  // Returns once the pad has been read twice since, as Change does.
  bool Settle();
  // Holds the buttons whose bits are set (bit 0 the first button), lets the
  // others go.
  void Hold(uint32_t buttons);

  struct TShared;

private:
  std::shared_ptr<TShared> shared_;
};

} // namespace vel
