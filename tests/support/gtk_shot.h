#pragma once
#include <gtk/gtk.h>

namespace vel::test {

// What the shown window looks like, drawn into a picture of its own (the
// caller unrefs it): unlike a read-back from the screen, other windows on a
// shared display cannot cover it.
inline GdkPixbuf* DrawnWindow(GtkWidget* window) {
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
