#pragma once
#include <string>
#include <string_view>

namespace vel {

// The application title that "%%%app" in a dialog caption stands for.
void SetApplicationTitle(std::string title);
const std::string& ApplicationTitle();

// Every occurrence of `pattern` in `text`, matched without regard to ASCII case
// and only at character boundaries, replaced by `replacement`.
std::string ReplaceIgnoringCase(std::string_view text, std::string_view pattern, std::string_view replacement);

// A one-button message dialog; nothing when the message is empty. "%%%app" in
// the caption (an empty caption is "%%%app") becomes the application title and
// "%%%n" in the message a line break; the button reads okText, or "OK".
void ShowMessageDialog(std::string_view caption, std::string_view message, std::string_view okText);

// A yes/no dialog with the same texts and buttons yesText (or "Yes") and noText
// (or "No"): 1 for yes, 0 for no or when closed otherwise. An empty message
// answers 1 without showing anything.
int AskYesNo(std::string_view caption, std::string_view message, std::string_view yesText,
             std::string_view noText);

} // namespace vel
