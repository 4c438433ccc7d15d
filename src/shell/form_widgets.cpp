/*
 * Small GTK building blocks for the settings forms. Each takes Shift-JIS text, converts it to
 * UTF-8 before GTK sees it, builds a window, grid, button row, combo, slider or read-only memo
 * with fixed spacing, and returns it for the caller to place. TFormSignals ties handlers to widget
 * signals and drops them while its owner's loading flag is set, so filling a form from the
 * settings fires no handler. PaintPicture and PaintFrame draw into a cairo context.
 */
#include "shell/form_widgets.h"

#include "imaging/image/argb_image.h"
#include "platform/gtk_form.h"

#include <algorithm>

namespace vel {

void TFormSignals::On(GtkWidget* widget, const char* signal, std::function<void()> handler) {
  // The binding is kept in bindings_ together with its owner, and its address becomes the signal's
  // user data. It therefore has to stay at that address for as long as the widget can emit the
  // signal.
  bindings_.push_back({this, std::move(handler)});
  g_signal_connect(widget, signal, G_CALLBACK(Run), &bindings_.back());
}

void TFormSignals::Run(GtkWidget*, gpointer data) {
  auto* binding = static_cast<TBinding*>(data);
  // While the owner is loading, signals raised by filling in the controls are swallowed.
  if (!binding->owner->loading) binding->handler();
}

GtkWidget* SjisLabel(std::string_view text) {
  GtkWidget* label = gtk_label_new(ToUtf8(text).c_str());
  // Labels are left-aligned so that captions in a grid column line up.
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  return label;
}

GtkWidget* SignalButton(TFormSignals& signals, std::string_view text, const char* name,
                        std::function<void()> handler, GtkWidget* container) {
  GtkWidget* button = gtk_button_new_with_label(ToUtf8(text).c_str());
  gtk_widget_set_name(button, name);
  signals.On(button, "clicked", std::move(handler));
  // With no container given, the caller places the button itself.
  if (container) gtk_container_add(GTK_CONTAINER(container), button);
  return button;
}

void AppendPage(GtkWidget* notebook, std::string_view title, GtkWidget* page) {
  // The page gets an 8-pixel border before it is added under a tab label made from the title.
  gtk_container_set_border_width(GTK_CONTAINER(page), 8);
  gtk_notebook_append_page(GTK_NOTEBOOK(notebook), page, SjisLabel(title));
}

GtkWidget* NewFormWindow(std::string_view title, GtkOrientation orientation, GtkWidget*& content) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), ToUtf8(title).c_str());
  // The window has a fixed size. The content box, with 8-pixel spacing and border, is returned
  // through content, and the window itself is the result.
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  SetStyle(window, "ＭＳ Ｐゴシック", 12);
  content = gtk_box_new(orientation, 8);
  gtk_container_set_border_width(GTK_CONTAINER(content), 8);
  gtk_container_add(GTK_CONTAINER(window), content);
  return window;
}

GtkWidget* NewButtonRow() {
  GtkWidget* buttons = gtk_button_box_new(GTK_ORIENTATION_HORIZONTAL);
  // Buttons gather at the end of the row, 8 pixels apart.
  gtk_button_box_set_layout(GTK_BUTTON_BOX(buttons), GTK_BUTTONBOX_END);
  gtk_box_set_spacing(GTK_BOX(buttons), 8);
  return buttons;
}

GtkGrid* NewFormGrid() {
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 8);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  return GTK_GRID(grid);
}

GtkWidget* SjisCombo(const std::vector<std::string>& items, int index) {
  GtkWidget* combo = gtk_combo_box_text_new();
  // Room between the longest choice and the arrow, which the text would touch.
  GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(combo));
  // The padding is applied to every cell renderer the combo holds.
  for (GList* cell = cells; cell; cell = cell->next) gtk_cell_renderer_set_padding(GTK_CELL_RENDERER(cell->data), 8, 0);
  g_list_free(cells);
  for (const std::string& item : items) gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), ToUtf8(item).c_str());
  // An index outside the items leaves nothing selected. With three items, an index of 3 or -1
  // selects none.
  if (index >= 0 && static_cast<size_t>(index) < items.size()) gtk_combo_box_set_active(GTK_COMBO_BOX(combo), index);
  return combo;
}

GtkWidget* PositionScale(int max, int position) {
  // The scale runs from 0 to max in steps of 1, with a mark under each whole step and no number
  // drawn. Setting round digits to 0 keeps the value whole.
  GtkWidget* scale = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, max, 1);
  gtk_scale_set_draw_value(GTK_SCALE(scale), FALSE);
  gtk_range_set_round_digits(GTK_RANGE(scale), 0);
  for (int mark = 0; mark <= max; ++mark) gtk_scale_add_mark(GTK_SCALE(scale), mark, GTK_POS_BOTTOM, nullptr);
  gtk_range_set_value(GTK_RANGE(scale), position);
  // The scale is at least 200 pixels wide and grows with the row.
  gtk_widget_set_size_request(scale, 200, -1);
  gtk_widget_set_hexpand(scale, TRUE);
  return scale;
}

void AddRow(GtkGrid* grid, int row, std::string_view caption, std::initializer_list<GtkWidget*> widgets) {
  gtk_grid_attach(grid, SjisLabel(caption), 0, row, 1, 1);
  int column = 1;
  // The caption takes column 0, and the widgets take columns 1, 2 and so on in the order given.
  for (GtkWidget* widget : widgets) gtk_grid_attach(grid, widget, column++, row, 1, 1);
}

void PaintPicture(cairo_t* cr, const TARGB8888& picture, int width, int height) {
  const TPixelStore* store = picture.Store();
  // Nothing is painted for a picture with no store or with no area.
  if (!store || store->width <= 0 || store->height <= 0) return;
  // Cairo's ARGB32 words are the picture's 0xAARRGGBB; the pictures shown here are opaque.
  cairo_surface_t* surface = cairo_image_surface_create_for_data(
      reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(store->pixels.data())), CAIRO_FORMAT_ARGB32,
      store->width, store->height, store->width * 4);
  // The surface wraps the pixels without copying them, at 4 bytes per pixel in each row. It is
  // destroyed only after the paint, so the picture must stay unchanged until then.
  cairo_save(cr);
  // The clip keeps the drawing within both the area's size and the picture's size. A picture 300
  // pixels wide in an area 200 pixels wide shows only its left 200 columns.
  cairo_rectangle(cr, 0, 0, std::min(width, store->width), std::min(height, store->height));
  cairo_clip(cr);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_surface_destroy(surface);
}

void PaintFrame(cairo_t* cr, int width, int height) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_line_width(cr, 1);
  // A 1-pixel line centred on half-pixel coordinates fills exactly the outermost pixels, instead
  // of spreading across two.
  cairo_rectangle(cr, 0.5, 0.5, width - 1, height - 1);
  cairo_stroke(cr);
}

GtkWidget* MemoView(GtkWidget** text) {
  *text = gtk_text_view_new();
  // The text view is returned through text, and the scrolled window around it is the result. The
  // view is read-only and monospaced.
  gtk_text_view_set_editable(GTK_TEXT_VIEW(*text), FALSE);
  gtk_text_view_set_monospace(GTK_TEXT_VIEW(*text), TRUE);
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  // The memo is at least 360 by 200 pixels and takes any spare height.
  gtk_widget_set_size_request(scrolled, 360, 200);
  gtk_widget_set_vexpand(scrolled, TRUE);
  gtk_container_add(GTK_CONTAINER(scrolled), *text);
  return scrolled;
}

void SetMemo(GtkWidget* text, std::string_view sjis) {
  const std::string utf8 = ToUtf8(sjis);
  // A length of -1 makes GTK read up to the terminating nul.
  gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(text)), utf8.c_str(), -1);
}

void CopyToClipboard(std::string_view sjis) {
  const std::string utf8 = ToUtf8(sjis);
  // The text goes to the clipboard selection, not the primary selection.
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), utf8.c_str(), -1);
}

} // namespace vel
