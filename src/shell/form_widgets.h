#pragma once
#include <gtk/gtk.h>

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TARGB8888;

// Small GTK builders the configuration dialog and the start-up menu share.
// Texts are Shift-JIS. Main thread only.

// Signal handlers of one form as plain functions; while `loading` is set (the
// form fills its controls from the model) they do not run.
class TFormSignals {
public:
  // For signals whose handler takes only the widget and the data ("changed",
  // "value-changed", "toggled", "clicked", "color-set").
  void On(GtkWidget* widget, const char* signal, std::function<void()> handler);
  bool loading = false;

private:
  struct TBinding {
    TFormSignals* owner;
    std::function<void()> handler;
  };
  static void Run(GtkWidget*, gpointer data);
  std::deque<TBinding> bindings_; // stable addresses for GTK
};

GtkWidget* SjisLabel(std::string_view text);
// A button named `name` whose click runs the handler, added to the container
// when one is given.
GtkWidget* SignalButton(TFormSignals& signals, std::string_view text, const char* name,
                        std::function<void()> handler, GtkWidget* container = nullptr);
// A notebook page with the form's border.
void AppendPage(GtkWidget* notebook, std::string_view title, GtkWidget* page);
// A form's window, titled and of fixed size, in the forms' style; `content`
// receives the box laid out in `orientation` that holds everything.
GtkWidget* NewFormWindow(std::string_view title, GtkOrientation orientation, GtkWidget*& content);
// The row of buttons at the bottom right of a form.
GtkWidget* NewButtonRow();
// A grid with the forms' spacing.
GtkGrid* NewFormGrid();
// A combo box of the items (shown when `index` is in range).
GtkWidget* SjisCombo(const std::vector<std::string>& items, int index);
// A horizontal slider of positions 0..max without its own value text.
GtkWidget* PositionScale(int max, int position);
// A grid row: the caption at the left, then the widgets.
void AddRow(GtkGrid* grid, int row, std::string_view caption, std::initializer_list<GtkWidget*> widgets);
// Paints the top-left w x h of the picture at (0, 0) of the cairo context.
void PaintPicture(cairo_t* cr, const TARGB8888& picture, int width, int height);
// Draws a one-pixel black frame just inside w x h.
void PaintFrame(cairo_t* cr, int width, int height);
// A memo: a read-only text view in a scrolled window; SetMemo fills it.
GtkWidget* MemoView(GtkWidget** text);
void SetMemo(GtkWidget* text, std::string_view sjis);
// Puts the Shift-JIS text on the desktop clipboard.
void CopyToClipboard(std::string_view sjis);

} // namespace vel
