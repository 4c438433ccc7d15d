/*
 * Shows a TQuickLoadForm as a modal GTK window: a scrolled list box with one label per row, plus
 * OK and Cancel buttons. Every handler reaches a TQuickLoadView on ShowQuickLoadView's stack,
 * passes the selection to the form and sets OK's sensitivity from OkEnabled. OK and row activation
 * end the modal loop with kOk only when the form's Ok accepts; Cancel ends it with kCancel.
 */
#include "platform/gtk_form.h"
#include "shell/quick_load_form.h"

namespace vel {

namespace {

struct TQuickLoadView {
  TQuickLoadForm* form;
  GtkWindow* window;
  GtkWidget* list;
  GtkWidget* ok;
};

void ShowSelection(TQuickLoadView& view) { gtk_widget_set_sensitive(view.ok, view.form->OkEnabled()); }

void OnRowSelected(GtkListBox*, GtkListBoxRow* row, gpointer data) {
  auto& view = *static_cast<TQuickLoadView*>(data);
  // A null row means the list's selection was cleared, which the form takes as -1.
  view.form->SelectRow(row ? gtk_list_box_row_get_index(row) : -1);
  ShowSelection(view);
}

// A press below the last row clears the selection.
gboolean OnListPress(GtkWidget* widget, GdkEventButton* event, gpointer data) {
  auto& view = *static_cast<TQuickLoadView*>(data);
  // No row at the press's y means the press landed in the empty space below the last row.
  if (!gtk_list_box_get_row_at_y(GTK_LIST_BOX(widget), static_cast<gint>(event->y))) {
    gtk_list_box_unselect_all(GTK_LIST_BOX(widget));
    view.form->SelectRow(-1);
    ShowSelection(view);
  }
  // FALSE lets GTK go on handling the press, so a press on a row still selects it.
  return FALSE;
}

void Accept(TQuickLoadView& view) {
  // A row without a file leaves the window open, so a double click on an empty slot does nothing.
  if (view.form->Ok()) EndModal(view.window, TQuickLoadForm::kOk);
}

void OnRowActivated(GtkListBox*, GtkListBoxRow* row, gpointer data) {
  auto& view = *static_cast<TQuickLoadView*>(data);
  // The activated row is selected in the form before Ok, so Ok reads that row and not an older
  // selection.
  view.form->SelectRow(gtk_list_box_row_get_index(row));
  Accept(view);
}

void OnOk(GtkButton*, gpointer data) { Accept(*static_cast<TQuickLoadView*>(data)); }

void OnCancel(GtkButton*, gpointer data) {
  EndModal(static_cast<TQuickLoadView*>(data)->window, TQuickLoadForm::kCancel);
}

} // namespace

int ShowQuickLoadView(TQuickLoadForm& form) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), ToUtf8(form.Caption()).c_str());
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  SetStyle(window, "ＭＳ Ｐゴシック", 12);

  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(box), 8);
  gtk_container_add(GTK_CONTAINER(window), box);

  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_size_request(scroller, 360, 200);
  gtk_box_pack_start(GTK_BOX(box), scroller, TRUE, TRUE, 0);
  GtkWidget* list = gtk_list_box_new();
  gtk_list_box_set_selection_mode(GTK_LIST_BOX(list), GTK_SELECTION_SINGLE);
  // A single click only selects; a double click activates the row and goes through OnRowActivated.
  gtk_list_box_set_activate_on_single_click(GTK_LIST_BOX(list), FALSE);
  for (int32_t row = 0; row < form.RowCount(); ++row) {
    GtkWidget* label = gtk_label_new(ToUtf8(form.RowText(row)).c_str());
    gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
    gtk_container_add(GTK_CONTAINER(list), label);
  }
  gtk_container_add(GTK_CONTAINER(scroller), list);

  GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
  gtk_box_set_spacing(GTK_BOX(buttons), 6);
  // An empty caption from the layout falls back to a plain English label.
  GtkWidget* ok = gtk_button_new_with_label(ToUtf8(form.OkCaption().empty() ? "OK" : form.OkCaption()).c_str());
  GtkWidget* cancel =
      gtk_button_new_with_label(ToUtf8(form.CancelCaption().empty() ? "Cancel" : form.CancelCaption()).c_str());
  gtk_container_add(GTK_CONTAINER(buttons), ok);
  gtk_container_add(GTK_CONTAINER(buttons), cancel);
  gtk_box_pack_start(GTK_BOX(box), buttons, FALSE, FALSE, 0);

  TQuickLoadView view{&form, GTK_WINDOW(window), list, ok};
  // Runs before the signals are connected, so OK starts disabled while the form has no selection.
  ShowSelection(view);
  g_signal_connect(list, "row-selected", G_CALLBACK(OnRowSelected), &view);
  g_signal_connect(list, "row-activated", G_CALLBACK(OnRowActivated), &view);
  g_signal_connect(list, "button-press-event", G_CALLBACK(OnListPress), &view);
  g_signal_connect(ok, "clicked", G_CALLBACK(OnOk), &view);
  g_signal_connect(cancel, "clicked", G_CALLBACK(OnCancel), &view);
  gtk_widget_show_all(box);
  return RunModal(GTK_WINDOW(window), TQuickLoadForm::kCancel);
}

} // namespace vel
