#include "platform/clipboard.h"

#include "platform/sjis.h"

#include <gtk/gtk.h>

#include <cstdlib>

namespace vel {
namespace {

class TGtkClipboard final : public TClipboard {
public:
  void ReplacePictureWithText(std::string_view text) override {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return;
    auto* utf8 = new std::string(SjisToUtf8(text).value_or(std::string()));
    g_main_context_invoke_full(nullptr, G_PRIORITY_DEFAULT, &TGtkClipboard::OnMain, utf8,
                               [](gpointer data) { delete static_cast<std::string*>(data); });
  }

private:
  static gboolean OnMain(gpointer data) {
    static const bool ready = gtk_init_check(nullptr, nullptr) == TRUE;
    if (!ready) return G_SOURCE_REMOVE;
    GtkClipboard* clipboard = gtk_clipboard_get(GDK_SELECTION_CLIPBOARD);
    if (gtk_clipboard_wait_is_image_available(clipboard)) {
      const auto* text = static_cast<const std::string*>(data);
      gtk_clipboard_set_text(clipboard, text->c_str(), static_cast<gint>(text->size()));
    }
    return G_SOURCE_REMOVE;
  }
};

} // namespace

TClipboard& DesktopClipboard() {
  static TGtkClipboard clipboard;
  return clipboard;
}

} // namespace vel
