#pragma once
#include <string>
#include <string_view>

namespace vel {

// The desktop clipboard as the screenshot lock uses it.
class TClipboard {
public:
  virtual ~TClipboard() = default;
  // When the clipboard holds a picture, puts `text` (Shift-JIS) there in its
  // place. Safe from any thread.
  virtual void ReplacePictureWithText(std::string_view text) = 0;
};

// The GTK clipboard; the work runs on the thread that pumps GTK's events.
// Nothing happens without a display.
TClipboard& DesktopClipboard();

} // namespace vel
