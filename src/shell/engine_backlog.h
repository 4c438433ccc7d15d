#pragma once
#include "objects/log_data.h"
#include "objects/screens/vel_log.h"
#include "shell/engine_screens.h"

namespace vel {

class TEngineGraphic;
class TInput;
class TVelScript;

// The backlog screen in the engine: the game script's backlog store and
// layout name, the player's input from the input state, drawn through the
// game graphic's draw list over a snapshot of its display.
class TEngineBacklog final : public TEngineBacklogScreen {
public:
  TEngineBacklog(TVelScript& game, TEngineGraphic& graphic, TInput& input, TImageOwner owner);

  void Open() override;
  void Close() override;
  bool Update(int32_t elapsedMs) override;
  void Draw() override;

private:
  TVelScript& game_;
  TEngineGraphic& graphic_;
  TInput& input_;
  // Stands in when the game script keeps no backlog store of its own.
  TVelLogData empty_;
  TVelLog log_;
};

} // namespace vel
