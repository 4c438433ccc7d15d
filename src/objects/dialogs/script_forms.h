#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace vel {

// The rules of the small script forms, without a window. Texts are Shift-JIS;
// what the player types is held in UTF-8 as the desktop gives it and converted
// when it is confirmed: a text with no Shift-JIS form is refused with
// RefusedTextMessage and the form stays open.

const std::string& RefusedTextMessage();

// The simple text input form: an edit field in a group box, OK and Cancel.
// With one button only, OK is hidden and the Cancel place carries the text and
// confirms as well.
class TSimpleInputModel {
public:
  std::string caption;
  std::string label;       // the group box; "テキストを入力してください" by default
  std::string okText = "OK";
  std::string cancelText = "Cancel";
  bool okShown = true;
  std::string typedUtf8;

  TSimpleInputModel();
  // A button pressed (or Enter, which is OK): the message to show while the
  // form stays, or empty when it closes.
  std::string Press(bool ok);
  bool Confirmed() const { return confirmed_; }
  // The typed text in Shift-JIS (empty when it has none).
  std::string Text() const;

private:
  bool confirmed_ = false;
};

// Where the memo window's parts sit for an inner size.
struct TMemoLayout {
  int32_t width = 0;
  int32_t height = 0;
  int32_t boxWidth = 0;  // the group box fills the window less 8 at the sides, 48 at the bottom
  int32_t boxHeight = 0;
  int32_t buttonTop = 0; // 32 above the bottom edge
  int32_t copyLeft = 8;
  int32_t okLeft = 0;     // width - 278
  int32_t cancelLeft = 0; // width - 134
};

// The memo window: a list's text shown read-only or edited.
class TMemoModel {
public:
  // Inner sizes a script may ask for are kept within these bounds, so the
  // buttons never overlap and the window fits a screen.
  static constexpr int32_t kMinWidth = 440;
  static constexpr int32_t kMinHeight = 160;
  static constexpr int32_t kMaxWidth = 1920;
  static constexpr int32_t kMaxHeight = 1080;

  std::string caption;      // "タイトル" by default
  std::string label;        // the group box; "キャプション" by default
  std::string okText;       // "ＯＫ" by default; each button shows only when it has a text
  std::string copyText;     // "クリップボードにコピー"
  std::string cancelText;   // "キャンセル"
  bool okShown = true;
  bool copyShown = true;
  bool cancelShown = true;
  bool editable = false;
  std::string typedUtf8;    // the memo's text, lines joined by line feeds

  TMemoModel();
  // The lines shown (Shift-JIS).
  void SetLines(const std::vector<std::string>& lines);
  // The memo's lines in Shift-JIS; nothing when the text has no Shift-JIS form.
  bool Lines(std::vector<std::string>& lines) const;
  // An inner size the script asks for (0 or less: the smallest).
  void RequestSize(int32_t width, int32_t height);
  TMemoLayout Layout() const { return LayoutFor(width_, height_); }
  static TMemoLayout LayoutFor(int32_t width, int32_t height);
  // OK pressed: a message while the window stays, or empty when it closes.
  std::string Confirm();
  bool Confirmed() const { return confirmed_; }
  // Copy pressed: the memo's text goes to the clipboard (when it has a Shift-JIS form).
  void Copy() const;

private:
  int32_t width_ = kMinWidth;
  int32_t height_ = 320;
  bool confirmed_ = false;
};

// The colour chooser: a colour 0x00BBGGRR as scripts give it.
struct TColourModel {
  uint32_t colour = 0;
};

} // namespace vel
