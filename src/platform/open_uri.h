#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace vel {

// True for an "http://" or "https://" address (any case) with a host and no
// blanks or control characters.
bool IsWebAddress(std::string_view uri);

// Hands a web address to the desktop's URI handler ("xdg-open"), started
// directly, never through a shell, and not waited for. False for anything that
// is not a web address, or when the handler cannot be started.
bool OpenWebAddress(std::string_view uri);

// Replaces the handler (tests); an empty function restores the desktop's.
using TUriOpener = std::function<bool(const std::string& uri)>;
void SetUriOpener(TUriOpener opener);

} // namespace vel
