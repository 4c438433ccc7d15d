/*
 * Decides whether a web address may go to the desktop, and hands it over. OpenWebAddress checks
 * the address, then the switch, then the spacing since the last hand-over, and only then calls the
 * test opener or spawns xdg-open.
 */
#include "platform/open_uri.h"

#include "platform/clock.h"
#include "platform/paths.h"

#include <glib.h>

#include <optional>

namespace vel {

namespace {

// Main thread only, as the scripts that ask.
TUriOpener& Opener() {
  static TUriOpener opener;
  return opener;
}
bool desktopRequests = false;
std::optional<uint64_t> lastHandedMs; // when the last address went to the desktop

bool SpawnDesktopOpener(const std::string& uri) {
  // g_spawn_async takes a non-const argument list, hence the casts; the list ends with nullptr.
  gchar* argv[] = {const_cast<gchar*>("xdg-open"), const_cast<gchar*>(uri.c_str()), nullptr};
  // Without G_SPAWN_DO_NOT_REAP_CHILD GLib reaps the child itself.
  const auto flags = static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL |
                                              G_SPAWN_STDERR_TO_DEV_NULL);
  GError* error = nullptr;
  const gboolean started = g_spawn_async(nullptr, argv, nullptr, flags, nullptr, nullptr, nullptr, &error);
  if (error) g_error_free(error);
  return started != FALSE;
}

} // namespace

bool IsWebAddress(std::string_view uri) {
  const std::string lower = AsciiLower(uri);
  size_t hostStart = 0;
  if (lower.starts_with("http://")) hostStart = 7;
  else if (lower.starts_with("https://")) hostStart = 8;
  else return false;
  if (uri.size() == hostStart || uri[hostStart] == '/') return false;
  for (unsigned char c : uri)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

void AllowDesktopRequests(bool allow) {
  desktopRequests = allow;
  // Clearing the time means the first address after a switch is never refused as too soon.
  lastHandedMs.reset();
}

TUriAnswer OpenWebAddress(std::string_view uri) {
  if (!IsWebAddress(uri)) return TUriAnswer::NotWebAddress;
  if (!desktopRequests) return TUriAnswer::Headless;
  const uint64_t now = NowMs();
  // With the last hand-over at 10000 ms, an address at 11999 is TooSoon and one at 12000 is handed
  // over.
  if (lastHandedMs && now - *lastHandedMs < kUriIntervalMs) return TUriAnswer::TooSoon;
  // Recorded before the opener runs, so a failed start also counts toward the spacing.
  lastHandedMs = now;
  const std::string address(uri);
  const bool started = Opener() ? Opener()(address) : SpawnDesktopOpener(address);
  return started ? TUriAnswer::Opened : TUriAnswer::Failed;
}

void SetUriOpener(TUriOpener opener) { Opener() = std::move(opener); }

} // namespace vel
