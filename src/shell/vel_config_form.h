#pragma once
#include "shell/engine_screens.h"
#include "shell/vel_config.h"

namespace vel {

class TConfigApply;

// The configuration dialog as the engine shows it: made once over the game's
// files at set-up, then run modally for each request at the tab asked for
// (-1: the tab shown last) by the scripted stand-in, the GTK view or, with
// neither, nobody (a cancel, which re-applies the unchanged settings).
class TVelConfigForm final : public TEngineConfig {
public:
  explicit TVelConfigForm(TConfigApply& apply);
  void ShowModal(int32_t tab) override;
  TVelConfig& Model() { return model_; }

private:
  TVelConfig model_;
};

} // namespace vel
