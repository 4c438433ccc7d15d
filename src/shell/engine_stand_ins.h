#pragma once
#include "shell/engine_screens.h"

namespace vel {

// Stand-ins for the system screens and the movie player until the real ones
// exist: each screen closes on its first update and the movie never plays.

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

class TStandInMovie final : public TEngineMovie {
public:
  bool SaveToStream(TStream&) override { return true; }
  bool LoadFromStream(TStream&) override { return true; }
  void Reset() override {}
  int32_t State() const override { return kMovieStopped; }
};

} // namespace vel
