#pragma once
#include <string>

// Writes the system menu's and the backlog's pictures into the game's
// "System" folder (its "Menu" and "Log" folders exist); false when a file
// cannot be written.
bool WriteScreens(const std::string& system);
