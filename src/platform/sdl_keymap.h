#pragma once
#include <cstdint>
#include <optional>

#include "platform/input_events.h"

union SDL_Event;

namespace vel {

// The virtual-key code of an SDL key code (SDL_Keycode), following the layout as
// Windows does for letters and digits. Modifiers give their left or right code;
// the event state also holds the generic one for them. Nothing for keys without
// a virtual-key code.
std::optional<int> SdlKeyToVirtualKey(int32_t sdlKey);

// The input event an SDL event stands for: keys (auto-repeat dropped), mouse
// buttons, motion (in the window's coordinates, which the window backend maps to
// back-buffer pixels), the vertical wheel (120 per notch) and focus changes.
// Nothing for every other event.
std::optional<TInputEvent> TranslateSdlEvent(const SDL_Event& event);

} // namespace vel
