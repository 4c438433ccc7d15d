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
  // The last number of each button is what RunDialog returns when that button is pressed, so はい
  // gives 1 in the GTK test.
  form.buttons = {{Sjis("いいえ"), 312, 0}, {Sjis("はい"), 200, 1}};
  // What RunDialog returns when the window is closed without pressing a button.
  form.closeResult = -1;
  return form;
}

TEST(ScriptedDialogs, AnswerInOrderThenAsClosedAndRecordEachDialog) {
  // The answers 1 and 0 are used in order. Once they run out, RunDialog returns closeResult, which
  // is -1 here.
  TScriptedDialogs script({1, 0});
  const TDialogForm form = YesNoForm();
  EXPECT_EQ(RunDialog(form), 1);
  EXPECT_EQ(RunDialog(form), 0);
  EXPECT_EQ(RunDialog(form), -1);
  ASSERT_EQ(script.Shown().size(), 3u);
  EXPECT_EQ(script.Shown()[0].caption, form.caption);
  // A second TScriptedDialogs cannot be made while one exists, so its construction throws.
  EXPECT_THROW(TScriptedDialogs second, std::logic_error);
}

// What the pressing callback found in the shown dialog.
struct TSeenDialog {
  std::string caption;
  std::string message;
  std::vector<std::string> buttons;
  int x = 0, y = 0, width = 0, height = 0;
};

// Walks the widget tree depth first. Buttons are recorded and not entered, so their own labels
// never overwrite the message. The last label found outside a button becomes the message.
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

  // Runs every 20 ms and takes the last mapped toplevel window as the dialog. If none shows, it
  // gives up after 200 tries, about four seconds.
  static gboolean Tick(gpointer data) {
    auto* self = static_cast<TPresser*>(data);
    GList* windows = gtk_window_list_toplevels();
    GtkWidget* dialog = nullptr;
    for (GList* w = windows; w; w = w->next)
      if (gtk_widget_get_mapped(GTK_WIDGET(w->data))) dialog = GTK_WIDGET(w->data);
    g_list_free(windows);
    if (!dialog) return ++self->tries < 200 ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
    self->seen.caption = gtk_window_get_title(GTK_WINDOW(dialog));
    gtk_window_get_position(GTK_WINDOW(dialog), &self->seen.x, &self->seen.y);
    gtk_window_get_size(GTK_WINDOW(dialog), &self->seen.width, &self->seen.height);
    std::vector<GtkWidget*> buttons;
    Collect(dialog, self->seen, buttons);
    for (GtkWidget* button : buttons)
      if (!self->press.empty() && self->press == gtk_button_get_label(GTK_BUTTON(button)))
        gtk_button_clicked(GTK_BUTTON(button));
    // With no label to press, the window is closed, and RunDialog must then answer with
    // closeResult.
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
  // The message keeps its CRLF line break after conversion from Shift JIS.
  EXPECT_EQ(yes.seen.message, "一行目\r\n二行目");
  EXPECT_EQ(yes.seen.buttons, (std::vector<std::string>{"いいえ", "はい"}));

  TPresser close;
  g_timeout_add(20, &TPresser::Tick, &close);
  EXPECT_EQ(RunDialog(form), -1);
  EXPECT_EQ(close.seen.caption, "確認テスト");
}

TEST(DialogPlacement, CentredOverTheOwnerAndKeptOnTheScreen) {
  const TScreenRect screen{0, 0, 1920, 1080};
  struct Case {
    TScreenRect owner;
    TScreenPoint want;
  };
  const Case cases[] = {
      {{100, 50, 640, 480}, {210, 240}},     // over the window's middle
      {{0, 0, 1920, 1080}, {750, 490}},      // full screen: the screen's middle
      {{-500, 900, 640, 480}, {0, 980}},     // half off the screen: pulled back in
      {{1700, -200, 640, 480}, {1500, 0}},   //
      {{300, 300, 100, 50}, {140, 275}},     // a window smaller than the dialog
  };
  // In the first case, x = 100 + (640 − 420) / 2 = 210 and y = 50 + (480 − 100) / 2 = 240. In the
  // third case, -390 is pulled up to 0, and 1090 is pulled down to 1080 − 100 = 980.
  for (const Case& c : cases) EXPECT_EQ(CentredOver(c.owner, 420, 100, screen), c.want) << c.owner.x;
  // Larger than the work area: the top-left corner stays on it.
  EXPECT_EQ(CentredOver({0, 0, 800, 600}, 1000, 700, {0, 30, 800, 570}), (TScreenPoint{0, 30}));
  // No work area known: centred as asked.
  EXPECT_EQ(CentredOver({-500, 0, 640, 480}, 420, 100, {}), (TScreenPoint{-390, 190}));
}

TEST(GtkDialogs, ShowOverTheOwnersWindow) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  SetDialogOwner([] { return TDialogOwner{{300, 200, 800, 600}, 0}; });
  TPresser close;
  g_timeout_add(20, &TPresser::Tick, &close);
  EXPECT_EQ(RunDialog(YesNoForm()), -1);
  SetDialogOwner(nullptr);
  ASSERT_GT(close.seen.width, 0);
  // The owner's rectangle comes from the SetDialogOwner callback, and centring must use the
  // window's actual size.
  EXPECT_EQ(close.seen.x, 300 + (800 - close.seen.width) / 2);
  EXPECT_EQ(close.seen.y, 200 + (600 - close.seen.height) / 2);
}

} // namespace
} // namespace vel
