#pragma once
#include "shell/engine_screens.h"

namespace vel {

// Stand-ins for the system screens until the real ones exist: each screen
// closes on its first update and the configuration dialog shows nothing.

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

class TStandInFileSelect final : public TEngineFileSelect {
public:
  void Open(int32_t) override {}
  void Close() override {}
  int32_t Update(int32_t) override { return kCancelled; }
  void Draw() override {}
  std::string ChosenFile() const override { return {}; }
};

class TStandInConfig final : public TEngineConfig {
public:
  void ShowModal(int32_t) override {}
};

} // namespace vel
