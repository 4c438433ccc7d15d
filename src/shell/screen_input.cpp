/*
 * Connects the engine's input and graphics to in-game screens: ReadScreenInput reads this frame's
 * pointer, button and cancel keys, and ForgetScreenDrawing discards what a screen drew.
 */
#include "shell/screen_input.h"

#include "devices/input_state.h"
#include "imaging/draw/draw_list.h"
#include "shell/engine_graphic.h"

namespace vel {

namespace {

constexpr int kKeyBackspace = 8;
constexpr int kKeyEnter = 13;
constexpr int kKeyEscape = 27;

} // namespace

TScreenInput ReadScreenInput(const TInput& input) {
  TScreenInput screen;
  screen.X = input.MouseX();
  screen.Y = input.MouseY();
  // Set on every frame, whether or not the pointer actually moved.
  screen.Moved = true;
  // The left button wins when both buttons are held.
  if (input.IsInput(TScreenInput::kLeftButton)) {
    screen.Button = TScreenInput::kLeftButton;
  } else if (input.IsInput(TScreenInput::kRightButton)) {
    screen.Button = TScreenInput::kRightButton;
  }
  screen.Cancel = input.IsInput(kKeyEscape) || input.IsInput(kKeyBackspace) || input.IsInput(kKeyEnter);
  return screen;
}

void ForgetScreenDrawing(TEngineGraphic& graphic) {
  graphic.Graphic().DrawList().Reset();
  graphic.Graphic().InvalidateAll();
}

} // namespace vel
