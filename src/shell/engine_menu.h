#pragma once
#include "objects/screens/vel_menu.h"
#include "shell/engine_screens.h"

#include <functional>
#include <string>

namespace vel {

class TEngineGraphic;
class TInput;
class TVelScript;

// The system menu in the engine: the game script answers the locks and holds
// the variables, the player's input comes from the input state, and the menu
// draws through the game graphic's draw list over a snapshot of its display.
class TEngineMenuScreen final : public TEngineMenu, private TMenuHost {
public:
  TEngineMenuScreen(TVelScript& game, TEngineGraphic& graphic, TInput& input, TImageOwner owner,
                    std::function<void(const std::string&)> runLabel);

  void Open() override;
  void Close() override;
  int32_t Update(int32_t elapsedMs) override;
  void Draw() override;

private:
  // The engine's own cancel request: the game's menu hot key, pressed again.
  bool MenuKeyPressed() const;
  bool LockSet(MenuLock lock) const override;
  bool CanSkip() const override;
  bool CanAuto() const override;
  bool CanReadSkip() const override;
  bool CanSceneReturn() const override;
  bool CanSceneSkip() const override;
  bool AnyQuickSave() const override;
  bool SelectSaveExists() const override;
  std::optional<int32_t> IntVariable(std::string_view name) const override;
  void SetIntVariable(std::string_view name, int32_t value) override;
  void RunLabel(std::string_view label) override;

  TVelScript& game_;
  TEngineGraphic& graphic_;
  TInput& input_;
  std::function<void(const std::string&)> runLabel_;
  TVelMenu menu_;
};

} // namespace vel
