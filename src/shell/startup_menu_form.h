#pragma once
#include <functional>

namespace vel {

// Shows the start-up menu over SystemConfig before the devices start: by the
// scripted stand-in, the GTK view or, with neither (no display, a headless
// run), not at all. True to go on starting (with "起動", or when the menu was
// not shown: the settings as they are), false when the player chose "終了" or
// closed the window. `openPadSettings` serves the gamepad tab's button.
bool RunStartupMenu(std::function<void()> openPadSettings = nullptr);

} // namespace vel
