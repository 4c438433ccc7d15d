#include "platform/dialogs.h"

#include "platform/fonts.h"
#include "platform/sjis.h"

#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

namespace vel {
namespace {

TScriptedDialogs* scripted = nullptr; // main thread only
std::function<std::optional<TDialogOwner>()> dialogOwner; // main thread only

bool GtkReady() {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return false;
  static const bool ready = gtk_init_check(nullptr, nullptr) == TRUE;
  return ready;
}

// UTF-8 for GTK; a character without a UTF-8 form shows as "?".
std::string ToUtf8(std::string_view sjis) {
  if (auto whole = SjisToUtf8(sjis)) return *whole;
  std::string out;
  for (size_t i = 0; i < sjis.size();) {
    const auto lead = static_cast<unsigned char>(sjis[i]);
    const size_t size = ((lead >= 0x81 && lead <= 0x9F) || lead >= 0xE0) && i + 1 < sjis.size() ? 2 : 1;
    auto ch = SjisToUtf8(sjis.substr(i, size));
    out += ch ? *ch : "?";
    i += size;
  }
  return out;
}

void SetStyle(GtkWidget* widget, std::string_view windowsFace, int pixels, std::string_view extra = {}) {
  const std::string css = "* { font-family: \"" + FontconfigFamily(Sjis(windowsFace)) +
                          "\"; font-size: " + std::to_string(pixels) + "px; " + std::string(extra) + "}";
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

struct TRun {
  GMainLoop* loop = nullptr;
  int result = 0;
};

struct TButtonAnswer {
  TRun* run;
  int result;
};

void OnButtonClicked(GtkButton*, gpointer data) {
  auto* answer = static_cast<TButtonAnswer*>(data);
  answer->run->result = answer->result;
  g_main_loop_quit(answer->run->loop);
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  g_main_loop_quit(static_cast<TRun*>(data)->loop);
  return TRUE; // the window is destroyed by its owner below
}

// Without a display the dialog's texts go to standard error, so that a failure
// reported by a dialog is never lost.
void PrintDialog(const TDialogForm& form) {
  std::string text = ToUtf8(form.caption) + "\n";
  const std::string message = ToUtf8(form.message);
  for (size_t i = 0; i < message.size(); ++i) {
    if (message[i] == '\r' && i + 1 < message.size() && message[i + 1] == '\n') continue;
    text += message[i] == '\r' ? '\n' : message[i];
  }
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

// Keeps the dialog above the owner's window and centres it there. Without an
// owner GTK centres it on the screen. The window's content must be shown
// already, or it would measure nothing.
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
      // The owner's wrapper lives as long as the dialog that points to it.
      g_object_set_data_full(G_OBJECT(window), "vel-owner", foreign, g_object_unref);
    }
  }
#endif
}

int ShowGtkDialog(const TDialogForm& form) {
  TRun run;
  run.result = form.closeResult;
  run.loop = g_main_loop_new(nullptr, FALSE);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), ToUtf8(form.caption).c_str());
  gtk_window_set_modal(GTK_WINDOW(window), TRUE);
  gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
  gtk_window_set_deletable(GTK_WINDOW(window), FALSE);
  gtk_window_set_type_hint(GTK_WINDOW(window), GDK_WINDOW_TYPE_HINT_DIALOG);
  SetStyle(window, "ＭＳ Ｐゴシック", 12);
  g_signal_connect(window, "delete-event", G_CALLBACK(OnDelete), &run);

  // A layout, unlike a fixed container, keeps its own size whatever its children ask.
  GtkWidget* area = gtk_layout_new(nullptr, nullptr);
  gtk_widget_set_size_request(area, 420, 100);
  gtk_container_add(GTK_CONTAINER(window), area);

  GtkWidget* label = gtk_label_new(ToUtf8(form.message).c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  gtk_label_set_yalign(GTK_LABEL(label), 0.5f);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(label), 1); // the size request below sets the width
  gtk_widget_set_size_request(label, 409, form.labelHeight);
  SetStyle(label, "ＭＳ ゴシック", 13);
  gtk_layout_put(GTK_LAYOUT(area), label, 8, form.labelTop);

  GtkWidget* rule = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
  gtk_widget_set_size_request(rule, 420, 1);
  gtk_layout_put(GTK_LAYOUT(area), rule, 0, 64);

  std::vector<TButtonAnswer> answers;
  answers.reserve(form.buttons.size());
  GtkWidget* first = nullptr;
  for (const TDialogButton& spec : form.buttons) {
    GtkWidget* button = gtk_button_new_with_label(ToUtf8(spec.text).c_str());
    gtk_widget_set_size_request(button, 97, 25);
    SetStyle(button, "ＭＳ Ｐゴシック", 12, "min-height: 0; padding-top: 0; padding-bottom: 0; ");
    gtk_layout_put(GTK_LAYOUT(area), button, spec.left, 72);
    answers.push_back({&run, spec.result});
    g_signal_connect(button, "clicked", G_CALLBACK(OnButtonClicked), &answers.back());
    if (!first) first = button;
  }

  gtk_widget_show_all(area);
  PlaceOverOwner(GTK_WINDOW(window));
  gtk_widget_show(window);
  if (first) {
    gtk_widget_set_can_default(first, TRUE);
    gtk_window_set_default(GTK_WINDOW(window), first);
    gtk_widget_grab_focus(first);
  }
  g_main_loop_run(run.loop);

  gtk_widget_destroy(window);
  while (gtk_events_pending()) gtk_main_iteration();
  g_main_loop_unref(run.loop);
  return run.result;
}

} // namespace

void SetDialogOwner(std::function<std::optional<TDialogOwner>()> owner) { dialogOwner = std::move(owner); }

TScreenPoint CentredOver(const TScreenRect& owner, int32_t width, int32_t height, const TScreenRect& workArea) {
  int64_t x = int64_t{owner.x} + (int64_t{owner.w} - width) / 2;
  int64_t y = int64_t{owner.y} + (int64_t{owner.h} - height) / 2;
  if (workArea.w > 0 && workArea.h > 0) {
    // Past the right or bottom edge first, so that the top-left corner wins.
    x = std::max<int64_t>(std::min<int64_t>(x, int64_t{workArea.x} + workArea.w - width), workArea.x);
    y = std::max<int64_t>(std::min<int64_t>(y, int64_t{workArea.y} + workArea.h - height), workArea.y);
  }
  return {static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

TScriptedDialogs::TScriptedDialogs(std::deque<int> answers) : answers_(std::move(answers)) {
  if (scripted) throw std::logic_error("scripted dialogs are already installed");
  scripted = this;
}

TScriptedDialogs::~TScriptedDialogs() { scripted = nullptr; }

int RunDialog(const TDialogForm& form) {
  if (scripted) {
    scripted->shown_.push_back(form);
    if (scripted->answers_.empty()) return form.closeResult;
    const int answer = scripted->answers_.front();
    scripted->answers_.pop_front();
    return answer;
  }
  if (!GtkReady()) {
    PrintDialog(form);
    return form.closeResult;
  }
  return ShowGtkDialog(form);
}

} // namespace vel
