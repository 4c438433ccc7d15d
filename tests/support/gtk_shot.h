#pragma once
#include <gtk/gtk.h>

namespace vel::test {

// Brings the window's layout up to date before a test draws or measures it:
// the server's answers to earlier requests (a resize among them) are taken in,
// and a resize still queued is carried out now instead of at the next frame.
// On a loaded machine a shot can otherwise catch the window between the two.
inline void SettleWindow(GtkWidget* window) {
  gdk_display_sync(gtk_widget_get_display(window));
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
  gtk_container_check_resize(GTK_CONTAINER(window));
}

// What the shown window looks like, drawn into a picture of its own (the
// caller unrefs it): unlike a read-back from the screen, other windows on a
// shared display cannot cover it.
inline GdkPixbuf* DrawnWindow(GtkWidget* window) {
  SettleWindow(window);
  const int w = gtk_widget_get_allocated_width(window);
  const int h = gtk_widget_get_allocated_height(window);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(surface);
  gtk_widget_draw(window, cr);
  cairo_destroy(cr);
  GdkPixbuf* shot = gdk_pixbuf_get_from_surface(surface, 0, 0, w, h);
  cairo_surface_destroy(surface);
  return shot;
}

} // namespace vel::test
