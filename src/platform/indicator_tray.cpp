#include "platform/indicator_tray.h"

#include "platform/instance_lock.h"
#include "platform/sjis.h"

#include <libayatana-appindicator/app-indicator.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace vel {

struct TIndicatorTray::TState {
  TIndicatorTray* owner = nullptr;
  GDBusConnection* bus = nullptr; // the session bus the indicator speaks on, held while it lives
  AppIndicator* indicator = nullptr;
  std::vector<TTrayMenuItem> items;
  bool wasConnected = false;
  std::unique_ptr<TPrivateIconFile> iconFile; // removed after the indicator has gone
};

namespace {

std::string Utf8(std::string_view sjis) { return SjisToUtf8(sjis).value_or(std::string()); }

// The session bus; without one no desktop can show the icon, and the first
// time that is said on standard error, in one line.
GDBusConnection* SessionBus() {
  GError* error = nullptr;
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
  if (!bus) {
    static bool said = false;
    if (!said) std::fprintf(stderr, "vel: no tray icon: no D-Bus session (%s)\n", error->message);
    said = true;
    g_error_free(error);
  }
  return bus;
}

void OnItem(GtkMenuItem*, gpointer data) {
  const auto* item = static_cast<const TTrayMenuItem*>(data);
  if (item->action) item->action();
}

} // namespace

std::unique_ptr<TIndicatorTray> TIndicatorTray::Create(const TIconPicture* icon) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) return nullptr;
  static const bool ready = gtk_init_check(nullptr, nullptr) == TRUE;
  if (!ready) return nullptr;
  GDBusConnection* bus = SessionBus();
  if (!bus) return nullptr;
  auto state = std::make_unique<TState>();
  state->bus = bus;
  if (icon) state->iconFile = TPrivateIconFile::Create(*icon, TInstanceLock::RuntimeFolder());
  const std::string id = "vel-" + std::to_string(::getpid());
  state->indicator =
      app_indicator_new(id.c_str(), state->iconFile ? state->iconFile->Path().c_str() : "applications-games",
                        APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  app_indicator_set_status(state->indicator, APP_INDICATOR_STATUS_PASSIVE);
  auto tray = std::unique_ptr<TIndicatorTray>(new TIndicatorTray(std::move(state)));
  TState* s = tray->state_.get();
  s->owner = tray.get();
  // A host that goes away and comes back has forgotten the icon.
  g_signal_connect(s->indicator, "connection-changed",
                   G_CALLBACK(+[](AppIndicator*, gboolean connected, gpointer data) {
                     auto* st = static_cast<TState*>(data);
                     if (connected && st->wasConnected) st->owner->Raise(TTrayEvent::HostRestarted);
                     if (connected) st->wasConnected = true;
                   }),
                   s);
  // The indicator needs a menu before it shows at all.
  tray->SetMenu({});
  return tray;
}

TIndicatorTray::TIndicatorTray(std::unique_ptr<TState> state) : state_(std::move(state)) {}

TIndicatorTray::~TIndicatorTray() {
  app_indicator_set_status(state_->indicator, APP_INDICATOR_STATUS_PASSIVE);
  g_signal_handlers_disconnect_by_data(state_->indicator, state_.get());
  g_object_unref(state_->indicator);
  g_object_unref(state_->bus);
}

void TIndicatorTray::ShowIcon(std::string_view tip) {
  const std::string text = Utf8(tip);
  app_indicator_set_title(state_->indicator, text.c_str());
  app_indicator_set_status(state_->indicator, APP_INDICATOR_STATUS_ACTIVE);
}

void TIndicatorTray::HideIcon() { app_indicator_set_status(state_->indicator, APP_INDICATOR_STATUS_PASSIVE); }

void TIndicatorTray::SetMenu(std::vector<TTrayMenuItem> items) {
  state_->items = std::move(items);
  GtkWidget* menu = gtk_menu_new();
  GtkWidget* first = nullptr;
  for (const TTrayMenuItem& item : state_->items) {
    GtkWidget* entry = gtk_menu_item_new_with_label(Utf8(item.text).c_str());
    g_signal_connect(entry, "activate", G_CALLBACK(OnItem), const_cast<TTrayMenuItem*>(&item));
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), entry);
    if (!first) first = entry;
  }
  gtk_widget_show_all(menu);
  // The indicator owns the menu from here and lets the one it held go.
  app_indicator_set_menu(state_->indicator, GTK_MENU(menu));
  // A middle click on the icon runs the first item (restoring the window).
  app_indicator_set_secondary_activate_target(state_->indicator, first);
}

} // namespace vel
