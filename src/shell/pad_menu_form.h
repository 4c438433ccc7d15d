#pragma once
#include <string_view>

namespace vel {

class TPadMenu;

// The gamepad settings form over the gamepad file `fileName`: 1 when the
// player saved it, 0 when the form was cancelled or closed (or could not be
// shown). A save that fails shows the error and the form again, as the player
// left it. Main thread only.
int RunPadMenuForm(std::string_view fileName);

// The form's mouse-defaults button: asks whether to reset, then resets the
// model with the answer (the sliders go back either way).
void ResetPadMouse(TPadMenu& menu);

// Shows the form's window over `menu` until it is closed: 1 for the save
// button, 0 for cancel or the close box. Needs GTK on a display.
int ShowPadMenuView(TPadMenu& menu);

} // namespace vel
