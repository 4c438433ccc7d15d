#include "platform/gtk_form.h"

#include "platform/dialogs.h"
#include "platform/fonts.h"
#include "platform/native_forms.h"
#include "platform/sjis.h"
#include "platform/termination_signals.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <cstdlib>

namespace vel {
namespace {

std::function<std::optional<TDialogOwner>()> dialogOwner; // main thread only

// One modal run: the loop to leave and the answer to give.
struct TModalRun {
  GMainLoop* loop = nullptr;
  int result = 0;
};

gboolean OnModalDelete(GtkWidget*, GdkEvent*, gpointer data) {
  g_main_loop_quit(static_cast<TModalRun*>(data)->loop);
  return TRUE; // RunModal destroys the window
}

// Escape closes the window as its close box does, so each form answers it with
// its own close handling (its cancel). It is taken before the focused widget
// sees it: a text field or a closed drop-down would otherwise keep it.
gboolean OnModalKey(GtkWidget* window, GdkEventKey* event, gpointer) {
  const auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  if (event->keyval != GDK_KEY_Escape || modifiers != 0) return FALSE;
  gtk_window_close(GTK_WINDOW(window));
  return TRUE;
}

// A termination signal closes the form as its close box would, so the
// program can end while a form is open.
gboolean OnModalTick(gpointer data) {
  FormIdle();
  if (TerminationRequested()) g_main_loop_quit(static_cast<TModalRun*>(data)->loop);
  return G_SOURCE_CONTINUE;
}

} // namespace

bool GtkReady() {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
  static const bool ready = gtk_init_check(nullptr, nullptr) == TRUE;
  return ready;
}

std::string ToUtf8(std::string_view sjis) {
  if (auto whole = SjisToUtf8(sjis)) return *whole;
  std::string out;
  for (size_t i = 0; i < sjis.size();) {
    const size_t size = SJISCharSize(sjis, i);
    auto ch = SjisToUtf8(sjis.substr(i, size));
    out += ch ? *ch : "?";
    i += size;
  }
  return out;
}

std::optional<std::string> FromUtf8(std::string_view utf8) { return Utf8ToSjis(utf8); }

void SetStyle(GtkWidget* widget, std::string_view windowsFace, int pixels, std::string_view extra) {
  const std::string css = "* { font-family: \"" + FontconfigFamily(Sjis(windowsFace)) +
                          "\"; font-size: " + std::to_string(pixels) + "px; " + std::string(extra) + "}";
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

void SetDialogOwner(std::function<std::optional<TDialogOwner>()> owner) { dialogOwner = std::move(owner); }

void PlaceOverOwner(GtkWindow* window) {
  const std::optional<TDialogOwner> owner = dialogOwner ? dialogOwner() : std::nullopt;
  if (!owner) {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
    return;
  }
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window));
  const TScreenRect& area = owner->area;
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, area.x + area.w / 2, area.y + area.h / 2);
  GdkRectangle work{0, 0, 0, 0};
  if (monitor) gdk_monitor_get_workarea(monitor, &work);
  GtkRequisition size{0, 0};
  gtk_widget_get_preferred_size(GTK_WIDGET(window), nullptr, &size);
  const TScreenPoint corner =
      CentredOver(area, size.width, size.height, {work.x, work.y, work.width, work.height});
  gtk_window_set_position(window, GTK_WIN_POS_NONE);
  gtk_window_move(window, corner.x, corner.y);
#ifdef GDK_WINDOWING_X11
  if (owner->x11Window != 0 && GDK_IS_X11_DISPLAY(display)) {
    gtk_widget_realize(GTK_WIDGET(window));
    if (GdkWindow* foreign = gdk_x11_window_foreign_new_for_display(display, owner->x11Window)) {
      gdk_window_set_transient_for(gtk_widget_get_window(GTK_WIDGET(window)), foreign);
      // The owner's wrapper lives as long as the window that points to it.
      g_object_set_data_full(G_OBJECT(window), "vel-owner", foreign, g_object_unref);
    }
  }
#endif
}

int RunModal(GtkWindow* window, int closeResult) {
  TModalRun run;
  run.result = closeResult;
  run.loop = g_main_loop_new(nullptr, FALSE);
  g_object_set_data(G_OBJECT(window), "vel-modal-run", &run);
  gtk_window_set_modal(window, TRUE);
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
  const gulong deleteHandler = g_signal_connect(window, "delete-event", G_CALLBACK(OnModalDelete), &run);
  const gulong keyHandler = g_signal_connect(window, "key-press-event", G_CALLBACK(OnModalKey), nullptr);
  PlaceOverOwner(window);
  gtk_widget_show(GTK_WIDGET(window));
  const guint tick = g_timeout_add(30, OnModalTick, &run);
  g_main_loop_run(run.loop);
  g_source_remove(tick);
  g_signal_handler_disconnect(window, deleteHandler);
  g_signal_handler_disconnect(window, keyHandler);
  g_object_set_data(G_OBJECT(window), "vel-modal-run", nullptr);
  gtk_widget_destroy(GTK_WIDGET(window));
  while (gtk_events_pending()) gtk_main_iteration();
  g_main_loop_unref(run.loop);
  return run.result;
}

void EndModal(GtkWindow* window, int result) {
  auto* run = static_cast<TModalRun*>(g_object_get_data(G_OBJECT(window), "vel-modal-run"));
  if (!run) return;
  run->result = result;
  g_main_loop_quit(run->loop);
}

} // namespace vel
