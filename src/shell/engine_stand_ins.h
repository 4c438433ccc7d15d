#pragma once
#include "shell/engine_screens.h"

namespace vel {

// Stand-ins for the system screens until the real ones exist: each screen
// closes on its first update.

class TStandInMenu final : public TEngineMenu {
public:
  void Open() override {}
  void Close() override {}
  int32_t Update(int32_t) override { return 1; }
  void Draw() override {}
};

class TStandInBacklogScreen final : public TEngineBacklogScreen {
public:
  void Open() override {}
  void Close() override {}
  bool Update(int32_t) override { return true; }
  void Draw() override {}
};

} // namespace vel
