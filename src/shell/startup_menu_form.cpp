/*
 * Creates the menu model, hands it the pad-settings callback and the clock baseline, and runs the
 * form. Going on is allowed when the menu was not shown or when StartGame ran.
 */
#include "shell/startup_menu_form.h"

#include "platform/clock.h"
#include "platform/native_forms.h"
#include "shell/startup_menu.h"
#include "shell/startup_menu_view.h"

namespace vel {

bool RunStartupMenu(std::function<void()> openPadSettings) {
  TStartupMenu menu;
  menu.OpenPadSettings = std::move(openPadSettings);
  menu.Create(static_cast<int64_t>(NowMs()));
  const int result = RunForm(menu, "start-up menu", TStartupMenu::NotShown, ShowStartupMenuView);
  return result == TStartupMenu::NotShown || menu.StartChosen();
}

} // namespace vel
