#pragma once

namespace vel {

class TStartupMenu;

// The GTK window of the start-up menu over its model: shows the boxes, the
// banner and the report and forwards the player's choices. Runs until "起動"
// (TStartupMenu::Start, the choices written) or "終了" or the close box
// (TStartupMenu::Quit). Main thread only.
int ShowStartupMenuView(TStartupMenu& model);

} // namespace vel
