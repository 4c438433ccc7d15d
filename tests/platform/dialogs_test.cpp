#include "platform/dialogs.h"
#include "platform/sjis.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstdlib>
#include <functional>

namespace vel {
namespace {

TDialogForm YesNoForm() {
  TDialogForm form;
  form.caption = Sjis("確認テスト");
  form.message = Sjis("一行目") + "\r\n" + Sjis("二行目");
  form.buttons = {{Sjis("いいえ"), 312, 0}, {Sjis("はい"), 200, 1}};
  form.closeResult = -1;
  return form;
}

TEST(ScriptedDialogs, AnswerInOrderThenAsClosedAndRecordEachDialog) {
  TScriptedDialogs script({1, 0});
  const TDialogForm form = YesNoForm();
  EXPECT_EQ(RunDialog(form), 1);
  EXPECT_EQ(RunDialog(form), 0);
  EXPECT_EQ(RunDialog(form), -1);
  ASSERT_EQ(script.Shown().size(), 3u);
  EXPECT_EQ(script.Shown()[0].caption, form.caption);
  EXPECT_THROW(TScriptedDialogs second, std::logic_error);
}

// What the pressing callback found in the shown dialog.
struct TSeenDialog {
  std::string caption;
  std::string message;
  std::vector<std::string> buttons;
};

void Collect(GtkWidget* widget, TSeenDialog& seen, std::vector<GtkWidget*>& buttons) {
  if (GTK_IS_BUTTON(widget)) {
    seen.buttons.emplace_back(gtk_button_get_label(GTK_BUTTON(widget)));
    buttons.push_back(widget);
    return;
  }
  if (GTK_IS_LABEL(widget)) seen.message = gtk_label_get_text(GTK_LABEL(widget));
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* c = children; c; c = c->next) Collect(GTK_WIDGET(c->data), seen, buttons);
    g_list_free(children);
  }
}

// Waits for the dialog window to show, records it and then acts on it: presses
// the button labelled `press`, or closes the window when `press` is empty.
struct TPresser {
  std::string press;
  TSeenDialog seen;
  int tries = 0;

  static gboolean Tick(gpointer data) {
    auto* self = static_cast<TPresser*>(data);
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* dialog = nullptr;
    for (GList* w = windows; w; w = w->next)
      if (gtk_widget_get_mapped(GTK_WIDGET(w->data))) dialog = GTK_WIDGET(w->data);
    g_list_free(windows);
    if (!dialog) return ++self->tries < 200 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    self->seen.caption = gtk_window_get_title(GTK_WINDOW(dialog));
    std::vector<GtkWidget*> buttons;
    Collect(dialog, self->seen, buttons);
    for (GtkWidget* button : buttons)
      if (!self->press.empty() && self->press == gtk_button_get_label(GTK_BUTTON(button)))
        gtk_button_clicked(GTK_BUTTON(button));
    if (self->press.empty()) gtk_window_close(GTK_WINDOW(dialog));
    return G_SOURCE_REMOVE;
  }
};

TEST(GtkDialogs, ShowTheTextsAndAnswerTheButtonPressedOrClosing) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  const TDialogForm form = YesNoForm();

  TPresser yes;
  yes.press = "はい";
  g_timeout_add(20, &TPresser::Tick, &yes);
  EXPECT_EQ(RunDialog(form), 1);
  EXPECT_EQ(yes.seen.caption, "確認テスト");
  EXPECT_EQ(yes.seen.message, "一行目\r\n二行目");
  EXPECT_EQ(yes.seen.buttons, (std::vector<std::string>{"いいえ", "はい"}));

  TPresser close;
  g_timeout_add(20, &TPresser::Tick, &close);
  EXPECT_EQ(RunDialog(form), -1);
  EXPECT_EQ(close.seen.caption, "確認テスト");
}

} // namespace
} // namespace vel
