/*
 * Opens the game's backlog over a snapshot of the game scene, turns the mouse and keys into a
 * TLogInput each frame, and renders the log through the game graphic's draw list. StoreOf uses the
 * script's own backlog data when the backlog is a TLogDataBacklog, and the empty store otherwise.
 * Close releases the screen's drawing only when the log was open.
 */
#include "shell/engine_backlog.h"

#include "devices/input_state.h"
#include "imaging/draw/draw_list.h"
#include "platform/virtual_keys.h"
#include "script/commands/log_backlog.h"
#include "script/interpreter/vel_script.h"
#include "shell/engine_graphic.h"
#include "shell/screen_input.h"

#include <limits>

namespace vel {

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000;

// For any other backlog type the dynamic_cast yields null, so the fallback store is used.
const TVelLogData& StoreOf(TVelScript& game, const TVelLogData& fallback) {
  const auto* backlog = dynamic_cast<const TLogDataBacklog*>(&game.Backlog());
  return backlog ? backlog->Data() : fallback;
}

// The first match wins: the wheel first, then the arrow, Home, End and page keys. The keys count
// both when first pressed and while they auto-repeat.
TLogInput::Scroll ScrollKey(const TInput& input) {
  using Scroll = TLogInput::Scroll;
  if (input.IsInput(KeyWheelUp)) return Scroll::Up;
  if (input.IsInput(KeyWheelDown)) return Scroll::Down;
  const auto key = [&input](int code) { return input.IsInput(InputPressedOrRepeating | code); };
  if (key(vk::Up)) return Scroll::Up;
  if (key(vk::Down)) return Scroll::Down;
  if (key(vk::Home)) return Scroll::Home;
  if (key(vk::End)) return Scroll::End;
  if (key(vk::PageUp)) return Scroll::PageUp;
  if (key(vk::PageDown)) return Scroll::PageDown;
  return Scroll::None;
}

} // namespace

// empty_ is declared before log_, so it is already constructed when log_ takes a reference to it.
TEngineBacklog::TEngineBacklog(TVelScript& game, TEngineGraphic& graphic, TInput& input, TImageOwner owner)
    : game_(game), graphic_(graphic), input_(input), log_(StoreOf(game, empty_), owner) {}

void TEngineBacklog::Open() {
  // The snapshot shows the game, not the menu it may have been opened from.
  RedrawGameScene(game_, graphic_);
  // The redraw has to come first so that the display buffer handed to the log holds the game
  // scene.
  log_.Open(game_.State().Text(ScriptStateText::BacklogLayout), graphic_.Graphic().GetDisplayBuffer());
}

void TEngineBacklog::Close() {
  // A second Close, or a Close without an Open, does nothing.
  if (!log_.IsOpen()) return;
  log_.Close();
  ForgetScreenDrawing(graphic_);
}

bool TEngineBacklog::Update(int32_t elapsedMs) {
  TLogInput input;
  input.X = input_.MouseX();
  input.Y = input_.MouseY();
  // Moved is set every frame, whether or not the mouse has moved.
  input.Moved = true;
  input.Held = (input_.Modifiers() & ModLeftButton) != 0;
  // When both buttons are pressed, the left button wins.
  if (input_.IsInput(TScreenInput::kLeftButton)) {
    input.Button = TScreenInput::kLeftButton;
  } else if (input_.IsInput(TScreenInput::kRightButton)) {
    input.Button = TScreenInput::kRightButton;
  }
  // Escape, Backspace and Return all leave the screen.
  input.Cancel = input_.IsInput(vk::Escape) || input_.IsInput(vk::Back) || input_.IsInput(vk::Return);
  input.Key = ScrollKey(input_);
  // Returns true only when the log reports kClose.
  return log_.Update(elapsedMs, input) == TVelLog::kClose;
}

void TEngineBacklog::Draw() {
  TARGB8888CellDraw& target = graphic_.Graphic().DrawList();
  target.ResetFrame();
  log_.Draw(target);
  target.Render(kOpaqueBlack, false, std::numeric_limits<int32_t>::max());
}

} // namespace vel
