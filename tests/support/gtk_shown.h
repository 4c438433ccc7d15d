#pragma once
#include <gtk/gtk.h>

namespace vel::test {

// The modal window on show once it has been drawn, else null. Asked from a
// timer of the main loop until it answers: the first time it sees a window
// mapped it watches for that window's next drawing, so a test acts on what a
// player would see, however long the drawing takes.
inline GtkWidget* DrawnModalWindow() {
  static const char* const kWatched = "vel-test-watched";
  static const char* const kDrawn = "vel-test-drawn";
  GtkWidget* shown = nullptr;
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item; item = item->next)
    if (gtk_window_get_modal(GTK_WINDOW(item->data)) && gtk_widget_get_mapped(GTK_WIDGET(item->data)))
      shown = GTK_WIDGET(item->data);
  g_list_free(windows);
  if (!shown) return nullptr;
  if (!g_object_get_data(G_OBJECT(shown), kWatched)) {
    g_object_set_data(G_OBJECT(shown), kWatched, GINT_TO_POINTER(1));
    g_signal_connect_after(shown, "draw", G_CALLBACK(+[](GtkWidget* window, cairo_t*, gpointer) -> gboolean {
                             g_object_set_data(G_OBJECT(window), kDrawn, GINT_TO_POINTER(1));
                             return FALSE;
                           }),
                           nullptr);
    gtk_widget_queue_draw(shown);
    return nullptr;
  }
  return g_object_get_data(G_OBJECT(shown), kDrawn) ? shown : nullptr;
}

} // namespace vel::test
