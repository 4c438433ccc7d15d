#pragma once
// The tutorial game's pictures, painted as a game maker would draw them in a
// paint program and save them as PNG files.

#include "../paint.h"

#include <string>
#include <utility>
#include <vector>

namespace veltutorial {

using TArt = std::vector<std::pair<std::string, vel::paint::TCanvas>>;

// 640 x 480 without alpha: "bg/dusk.png" (the shore at dusk, the lighthouse
// not yet lit), "bg/night.png" (the same shore at night, its lamp lit and its
// beam over the sea) and "bg/lamp.png" (inside the lamp room); "rule/wipe.png",
// the rule of a wipe that opens from the lamp outward.
TArt Scenes();

// With alpha, under "ui/": the three looks of a button (240 x 44), the message
// window (600 x 130); the system menu's buttons (200 x 48, labelled SAVE, LOAD
// and CLOSE); the save and load screens' titles (SAVE, LOAD), their back
// button (100 x 32), the picture of an empty slot (128 x 96, the thumbnail's
// size) and the mark of the newest save (a ribbon at the right end of a slot).
TArt Interface();

} // namespace veltutorial
