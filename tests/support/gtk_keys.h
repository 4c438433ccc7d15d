#pragma once
#include <gtk/gtk.h>

namespace vel::test {

// Presses and releases a key in the shown window as the X server would deliver
// it: the event goes to the window and from there to its focused widget.
inline void PressKey(GtkWidget* window, guint keyval) {
  GdkWindow* gdk = gtk_widget_get_window(window);
  GdkDisplay* display = gdk_window_get_display(gdk);
  GdkDevice* keyboard = gdk_seat_get_keyboard(gdk_display_get_default_seat(display));
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &count);
  for (const GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    event->key.window = GDK_WINDOW(g_object_ref(gdk));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.keyval = keyval;
    event->key.hardware_keycode = count > 0 ? static_cast<guint16>(keys[0].keycode) : 0;
    if (keyboard) gdk_event_set_device(event, keyboard);
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
  g_free(keys);
}

} // namespace vel::test
