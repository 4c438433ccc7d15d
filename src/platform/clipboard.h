#pragma once
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// A picture on the clipboard: width x height words 0xAARRGGBB, row 0 at the top.
struct TClipboardPicture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;
};

// What the clipboard holds, as scripts ask: a picture wins over text.
enum class ClipboardContent { None = 0, Text = 1, Picture = 2 };

// The desktop clipboard. Texts are Shift-JIS; a character of the desktop's
// text with no Shift-JIS form reads as "?". All but ReplacePictureWithText run
// on the main thread.
class TClipboard {
public:
  virtual ~TClipboard() = default;
  // When the clipboard holds a picture, puts `text` (Shift-JIS) there in its
  // place. Safe from any thread.
  virtual void ReplacePictureWithText(std::string_view text) = 0;
  // A clipboard that only replaces pictures holds nothing and takes nothing.
  virtual void SetText(std::string_view) {}
  // Nothing when the clipboard holds no text.
  virtual std::optional<std::string> Text() { return std::nullopt; }
  virtual void SetPicture(const TClipboardPicture&) {}
  // Nothing when the clipboard holds no picture.
  virtual std::optional<TClipboardPicture> Picture() { return std::nullopt; }
  virtual ClipboardContent Content() { return ClipboardContent::None; }
};

// The GTK clipboard. Nothing happens without a display: it holds nothing.
TClipboard& DesktopClipboard();

// The clipboard held in memory, for headless runs and tests.
class TMemoryClipboard final : public TClipboard {
public:
  void ReplacePictureWithText(std::string_view text) override;
  void SetText(std::string_view text) override;
  std::optional<std::string> Text() override;
  void SetPicture(const TClipboardPicture& picture) override;
  std::optional<TClipboardPicture> Picture() override;
  ClipboardContent Content() override;

private:
  std::mutex mutex_;
  std::optional<std::string> text_;          // guarded by mutex_
  std::optional<TClipboardPicture> picture_; // guarded by mutex_
};

// The clipboard scripts and script forms use: the one installed, else the
// desktop's. Main thread only.
TClipboard& ScriptClipboard();
// Installs a clipboard in place of the desktop's (nullptr: the desktop's again).
void SetScriptClipboard(TClipboard* clipboard);

// A desktop text in Shift-JIS, "?" for each character that has no Shift-JIS form.
std::string SjisOrQuestionMarks(std::string_view utf8);

} // namespace vel
