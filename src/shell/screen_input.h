#pragma once
#include "objects/screens/screen_base.h"

namespace vel {

class TInput;
class TEngineGraphic;

// What an in-game screen reads from the engine's input this frame: the
// pointer, the left or right button, and the cancel keys (Escape, Backspace,
// Enter); a screen adds its own ways to leave.
TScreenInput ReadScreenInput(const TInput& input);

// After a screen drew through the game's draw list: the scene is drawn anew,
// so a save's thumbnail or a later capture shows the game, not the screen.
void ForgetScreenDrawing(TEngineGraphic& graphic);

} // namespace vel
