#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace vel {

// True for an "http://" or "https://" address (any case) with a host and no
// blanks or control characters.
bool IsWebAddress(std::string_view uri);

// Whether requests may reach the desktop: only a windowed run allows them; a
// headless run (a maker's tests, CI) never launches anything. Off until the
// program turns it on.
void AllowDesktopRequests(bool allow);

// The shortest time between two addresses handed to the desktop, so that a
// game cannot flood it.
inline constexpr uint64_t kUriIntervalMs = 2000;

enum class TUriAnswer {
  Opened,        // handed to the desktop's handler
  NotWebAddress, // not an http/https address: refused
  Headless,      // requests are not allowed: nothing launched
  TooSoon,       // within kUriIntervalMs of the last address handed over: refused
  Failed,        // the handler could not be started
};

// Hands a web address to the desktop's URI handler ("xdg-open"), started
// directly, never through a shell, and not waited for.
TUriAnswer OpenWebAddress(std::string_view uri);

// Replaces the handler (tests); an empty function restores the desktop's.
using TUriOpener = std::function<bool(const std::string& uri)>;
void SetUriOpener(TUriOpener opener);

} // namespace vel
