#pragma once
#include <gtk/gtk.h>

#include <optional>
#include <string>
#include <string_view>

namespace vel {

// What every GTK view of a native form or dialog shares. Main thread only.

// GTK started on a display (tried once).
bool GtkReady();

// Shift-JIS to UTF-8 for a label; a character without a UTF-8 form shows as "?".
std::string ToUtf8(std::string_view sjis);
// Text the player typed, back to Shift-JIS; nothing when a character has no
// Shift-JIS form (the form then refuses it with its own message).
std::optional<std::string> FromUtf8(std::string_view utf8);

// Sets the widget's font to the installed face standing in for a Windows face,
// at a size in pixels, with extra CSS declarations.
void SetStyle(GtkWidget* widget, std::string_view windowsFace, int pixels, std::string_view extra = {});

// Centres the window over the game window and keeps it above it (on the
// screen when there is no game window). Call once the content is shown.
void PlaceOverOwner(GtkWindow* window);

// Shows the modal window (filled, its content shown), placed over the game window, and
// runs until EndModal is called for it or its close box (or Escape) is pressed; answers
// the result given to EndModal, or closeResult. The window is destroyed on
// return. While it runs the game window may repaint (FormIdle).
int RunModal(GtkWindow* window, int closeResult);
void EndModal(GtkWindow* window, int result);

} // namespace vel
