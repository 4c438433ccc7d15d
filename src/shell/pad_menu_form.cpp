/*
 * Runs the gamepad form against one TPadMenu read once from the file, so a retry after a failed
 * save keeps the player's edits; only a written file or a form that did not end in save leaves the
 * loop.
 */
#include "shell/pad_menu_form.h"

#include "base/message_dialog.h"
#include "platform/native_forms.h"
#include "platform/sjis.h"
#include "shell/pad_menu.h"

namespace vel {

int RunPadMenuForm(std::string_view fileName) {
  TPadMenu menu;
  menu.Open(fileName);
  for (;;) {
    if (RunForm(menu, "gamepad settings", 0, ShowPadMenuView) != 1) return 0;
    if (menu.Save(fileName)) return 1;
    ShowMessageDialog("", "Cannot create file \"" + std::string(fileName) + "\"", "");
  }
}

void ResetPadMouse(TPadMenu& menu) {
  const int answer = AskYesNo(Sjis("確認"), Sjis("マウスのキー設定を初期設定に戻します。宜しいですか？"),
                              Sjis("はい"), Sjis("いいえ"));
  menu.ResetMouse(answer == 1);
}

} // namespace vel
