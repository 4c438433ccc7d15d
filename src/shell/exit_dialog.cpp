/*
 * Builds and runs the three-button exit question, expanding the dialog placeholders in every text
 * it shows.
 */
#include "shell/exit_dialog.h"

#include "base/message_dialog.h"
#include "platform/dialogs.h"

namespace vel {

std::string ExpandDialogText(std::string_view text) {
  return ReplaceIgnoringCase(ReplaceIgnoringCase(text, "%%%n", "\r\n"), "%%%app", ApplicationTitle());
}

int ShowExitDialog(std::string_view caption, std::string_view text, std::string_view yesText,
                   std::string_view noText, std::string_view cancelText) {
  // Returns before any dialog is built.
  if (text.empty()) return 1;
  const auto orDefault = [](std::string_view given, std::string_view fallback) {
    // Defaults are expanded too, so the default caption becomes the application title.
    return ExpandDialogText(given.empty() ? fallback : given);
  };
  TDialogForm form;
  form.caption = orDefault(caption, "%%%app");
  form.message = ExpandDialogText(text);
  form.labelTop = 0;
  form.labelHeight = 65;
  // Cancel comes first in the tab order and so has the focus.
  form.buttons = {{orDefault(cancelText, "Cancel"), 312, -1},
                  {orDefault(noText, "No"), 40, 0},
                  {orDefault(yesText, "Yes"), 200, 1}};
  form.closeResult = -1;
  return RunDialog(form);
}

} // namespace vel
