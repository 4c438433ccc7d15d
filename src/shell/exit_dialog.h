#pragma once
#include <string>
#include <string_view>

namespace vel {

// "%%%app" becomes the application title and "%%%n" a line break (CR LF),
// every occurrence, without regard to case; a title that itself holds "%%%n"
// is not expanded again.
std::string ExpandDialogText(std::string_view text);

// The three-button question asked when the player closes the main window:
// 1 for yes (yesText, or "Yes"), 0 for no (noText, or "No"), -1 for cancel
// (cancelText, or "Cancel") or when the dialog is closed otherwise. The cancel
// button has the focus. An empty caption shows the application title; an empty
// text answers 1 at once without a dialog.
int ShowExitDialog(std::string_view caption, std::string_view text, std::string_view yesText,
                   std::string_view noText, std::string_view cancelText);

} // namespace vel
