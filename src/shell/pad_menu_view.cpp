/*
 * Builds the gamepad form's window with GTK as a mirror of a TPadMenu. Each change signal passes
 * the widget's value to the model's setter and then redraws every widget from the model, so the
 * model's clamping and its one-box-per-button rule show at once. TPadMenuView ties the widgets to
 * the model, and its showing flag keeps the redraw's own signals away from the model.
 * ShowPadMenuView lays out the mouse boxes, the two sliders and the buttons, connects the handlers
 * and blocks in RunModal until save or cancel ends it.
 */
#include "platform/gtk_form.h"
#include "shell/pad_menu.h"
#include "shell/pad_menu_form.h"

#include <array>
#include <cmath>
#include <string>

namespace vel {
namespace {

// One name per box, in ActionValues' order, so row a shows action a.
constexpr std::array<const char*, TPadMenu::ActionCount> kActionNames{"左クリック", "右クリック", "ホイールクリック",
                                                                     "ホイールアップ", "ホイールダウン"};

// "ボタン" and the number in full-width digits.
std::string ButtonName(int n) {
  static constexpr const char* digits[] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
  std::string name = "ボタン";
  // Each decimal digit of n picks its full-width glyph; n is positive here, so to_string yields
  // only digits, and 12 gives two glyphs.
  for (const char c : std::to_string(n)) name += digits[c - '0'];
  return name;
}

// The window's widgets over the model; they only show it and forward changes.
struct TPadMenuView {
  TPadMenu* menu = nullptr;
  GtkWindow* window = nullptr;
  std::array<GtkComboBox*, TPadMenu::ActionCount> boxes{};
  GtkRange* speed = nullptr;
  GtkRange* deadZone = nullptr;
  GtkLabel* speedText = nullptr;
  GtkLabel* deadZoneText = nullptr;
  bool showing = false; // the view is being set from the model: its change signals are ours

  // Setting a combo box or a range emits its change signal; without the flag each set would run
  // the model's setters mid-refresh, and SetBox could clear a box before it is drawn.
  void Show() {
    showing = true;
    // A box's entry index equals its button number, since entry 0 is the none entry.
    for (int a = 0; a < TPadMenu::ActionCount; ++a) gtk_combo_box_set_active(boxes[a], menu->Box(a));
    gtk_range_set_value(speed, menu->SpeedPosition());
    gtk_range_set_value(deadZone, menu->DeadZonePosition());
    gtk_label_set_text(speedText, ToUtf8(menu->SpeedText()).c_str());
    gtk_label_set_text(deadZoneText, ToUtf8(menu->DeadZoneText()).c_str());
    showing = false;
  }
};

// lround turns the range's value into a whole position, with halves going away from zero.
int Position(GtkRange* range) { return static_cast<int>(std::lround(gtk_range_get_value(range))); }

void OnBoxChanged(GtkComboBox* box, gpointer data) {
  auto* view = static_cast<TPadMenuView*>(data);
  if (view->showing) return;
  for (int a = 0; a < TPadMenu::ActionCount; ++a)
    if (view->boxes[a] == box) view->menu->SetBox(a, gtk_combo_box_get_active(box));
  // Redraws every box, so a box that lost its button to this one now shows none.
  view->Show();
}

void OnSpeedChanged(GtkRange* range, gpointer data) {
  auto* view = static_cast<TPadMenuView*>(data);
  if (view->showing) return;
  // The model clamps the position, and Show then rewrites the read-out label from it.
  view->menu->SetSpeedPosition(Position(range));
  view->Show();
}

void OnDeadZoneChanged(GtkRange* range, gpointer data) {
  auto* view = static_cast<TPadMenuView*>(data);
  if (view->showing) return;
  view->menu->SetDeadZonePosition(Position(range));
  view->Show();
}

void OnReset(GtkButton*, gpointer data) {
  auto* view = static_cast<TPadMenuView*>(data);
  // The dialog blocks here; the Show after it draws the reset's result, which changes the boxes
  // only after a yes.
  ResetPadMouse(*view->menu);
  view->Show();
}

// The code given to EndModal becomes RunModal's result.
void OnSave(GtkButton*, gpointer data) { EndModal(static_cast<TPadMenuView*>(data)->window, 1); }
void OnCancel(GtkButton*, gpointer data) { EndModal(static_cast<TPadMenuView*>(data)->window, 0); }

GtkWidget* Label(const char* text, float xalign = 0.0f) {
  GtkWidget* label = gtk_label_new(text);
  gtk_label_set_xalign(GTK_LABEL(label), xalign);
  return label;
}

// A slider of whole positions without its own read-out, between its end labels.
GtkRange* Slider(GtkGrid* grid, int row, const char* name, int low, int high, const char* lowText,
                 const char* highText, GtkLabel*& readOut) {
  gtk_grid_attach(grid, Label(name), 0, row, 1, 1);
  // Step 1 and zero round digits keep the value on whole positions; the scale's own value is
  // hidden because the read-out label in column 4 shows it in units.
  GtkWidget* scale = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, low, high, 1);
  gtk_scale_set_draw_value(GTK_SCALE(scale), FALSE);
  gtk_range_set_round_digits(GTK_RANGE(scale), 0);
  for (int mark = low; mark <= high; ++mark) gtk_scale_add_mark(GTK_SCALE(scale), mark, GTK_POS_BOTTOM, nullptr);
  gtk_widget_set_size_request(scale, 200, -1);
  gtk_grid_attach(grid, Label(lowText, 1.0f), 1, row, 1, 1);
  gtk_grid_attach(grid, scale, 2, row, 1, 1);
  gtk_grid_attach(grid, Label(highText), 3, row, 1, 1);
  GtkWidget* label = Label("");
  gtk_widget_set_size_request(label, 110, -1);
  gtk_grid_attach(grid, label, 4, row, 1, 1);
  readOut = GTK_LABEL(label);
  return GTK_RANGE(scale);
}

} // namespace

int ShowPadMenuView(TPadMenu& menu) {
  // view lives on this frame and each handler receives its address, so it has to stay until
  // RunModal returns.
  TPadMenuView view;
  view.menu = &menu;
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  view.window = GTK_WINDOW(window);
  gtk_window_set_title(view.window, "ゲームパッド設定");
  gtk_window_set_resizable(view.window, FALSE);
  SetStyle(window, "ＭＳ Ｐゴシック", 12);

  GtkWidget* content = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_container_set_border_width(GTK_CONTAINER(content), 10);
  gtk_container_add(GTK_CONTAINER(window), content);

  GtkWidget* mouse = gtk_frame_new("マウス");
  gtk_box_pack_start(GTK_BOX(content), mouse, FALSE, FALSE, 0);
  GtkWidget* boxGrid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(boxGrid), 4);
  gtk_grid_set_column_spacing(GTK_GRID(boxGrid), 12);
  gtk_container_set_border_width(GTK_CONTAINER(boxGrid), 8);
  gtk_container_add(GTK_CONTAINER(mouse), boxGrid);
  for (int a = 0; a < TPadMenu::ActionCount; ++a) {
    gtk_grid_attach(GTK_GRID(boxGrid), Label(kActionNames[a]), 0, a, 1, 1);
    GtkWidget* box = gtk_combo_box_text_new();
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(box), "なし");
    // Entry 0 is none and entries 1..16 are the buttons, matching the 0..16 that SetBox takes.
    for (int n = 1; n <= TPadMenu::ButtonCount; ++n)
      gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(box), ButtonName(n).c_str());
    gtk_widget_set_size_request(box, 140, -1);
    gtk_grid_attach(GTK_GRID(boxGrid), box, 1, a, 1, 1);
    view.boxes[a] = GTK_COMBO_BOX(box);
  }

  GtkWidget* sliders = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(sliders), 6);
  gtk_grid_set_column_spacing(GTK_GRID(sliders), 6);
  gtk_box_pack_start(GTK_BOX(content), sliders, FALSE, FALSE, 0);
  // The end labels give the slider ends in units: speed positions 1..10 run from 100 to 1000 px/s,
  // dead zone positions 0..10 from 0 to 100 percent.
  view.speed = Slider(GTK_GRID(sliders), 0, "カーソルスピード", 1, TPadMenu::SpeedMax, "100", "1000", view.speedText);
  view.deadZone =
      Slider(GTK_GRID(sliders), 1, "デッドゾーン", 0, TPadMenu::DeadZoneMax, "0", "100", view.deadZoneText);

  GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(content), buttons, FALSE, FALSE, 4);
  GtkWidget* reset = gtk_button_new_with_label("初期設定に戻す");
  GtkWidget* save = gtk_button_new_with_label("設定完了");
  GtkWidget* cancel = gtk_button_new_with_label("キャンセル");
  gtk_box_pack_start(GTK_BOX(buttons), reset, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(buttons), cancel, FALSE, FALSE, 0);
  // Both are packed from the end, cancel first, so cancel sits rightmost with save to its left,
  // while reset stays at the left.
  gtk_box_pack_end(GTK_BOX(buttons), save, FALSE, FALSE, 0);

  // The first Show runs before any handler is connected, so filling the widgets cannot feed back
  // into the model.
  view.Show();
  for (GtkComboBox* box : view.boxes) g_signal_connect(box, "changed", G_CALLBACK(OnBoxChanged), &view);
  g_signal_connect(view.speed, "value-changed", G_CALLBACK(OnSpeedChanged), &view);
  g_signal_connect(view.deadZone, "value-changed", G_CALLBACK(OnDeadZoneChanged), &view);
  g_signal_connect(reset, "clicked", G_CALLBACK(OnReset), &view);
  g_signal_connect(save, "clicked", G_CALLBACK(OnSave), &view);
  g_signal_connect(cancel, "clicked", G_CALLBACK(OnCancel), &view);

  gtk_widget_show_all(content);
  // Save becomes the window's default widget and takes the focus.
  gtk_widget_set_can_default(save, TRUE);
  gtk_window_set_default(view.window, save);
  gtk_widget_grab_focus(save);
  return RunModal(view.window, 0);
}

} // namespace vel
