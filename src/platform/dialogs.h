#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vel {

// A modal message dialog of the engine's own layout: an inner area of 420 x 100
// pixels, a message label 409 pixels wide at left 8 (text left-aligned and
// vertically centred, "ＭＳ ゴシック" 13 pixels), a rule at y 64 and buttons of
// 97 x 25 at y 72. Every text is Shift-JIS; CR and LF in the message break lines.
struct TDialogButton {
  std::string text;
  int left = 0;
  int result = 0; // what the dialog answers when this button is pressed
};

struct TDialogForm {
  std::string caption;
  std::string message;
  int labelTop = 8;
  int labelHeight = 49;
  std::vector<TDialogButton> buttons; // in tab order; the first has the focus
  int closeResult = 0;                // the answer when the dialog is closed otherwise
};

// Shows the dialog modally and answers the pressed button's result, or
// closeResult when it was closed otherwise. Without a display the caption and
// message are written to standard error in UTF-8 and closeResult is answered.
// While a TScriptedDialogs exists, it answers instead and nothing is shown.
int RunDialog(const TDialogForm& form);

// A rectangle on the desktop, in screen pixels.
struct TScreenRect {
  int32_t x = 0;
  int32_t y = 0;
  int32_t w = 0;
  int32_t h = 0;
  bool operator==(const TScreenRect&) const = default;
};

// The window that dialogs belong to: its client area on the screen and, under
// X11, its window id (0 when unknown), above which dialogs are kept.
struct TDialogOwner {
  TScreenRect area;
  unsigned long x11Window = 0;
};

// Where dialogs are placed from now on: `owner` answers the game window's place
// when it is shown, else nothing; without an owner (or an answer) dialogs are
// centred on the screen. Main thread only.
void SetDialogOwner(std::function<std::optional<TDialogOwner>()> owner);

// The top-left corner of a dialog of width x height centred over the owner's
// area, then moved as little as needed to lie within the screen's work area (its
// top-left corner kept on the screen when it is larger than the work area).
struct TScreenPoint {
  int32_t x = 0;
  int32_t y = 0;
  bool operator==(const TScreenPoint&) const = default;
};
TScreenPoint CentredOver(const TScreenRect& owner, int32_t width, int32_t height, const TScreenRect& workArea);

// Scripted answers in place of the real dialogs: each dialog takes the next
// answer as its result; once they run out, dialogs answer their closeResult.
// Only one may exist at a time.
class TScriptedDialogs {
public:
  explicit TScriptedDialogs(std::deque<int> answers = {});
  ~TScriptedDialogs();
  TScriptedDialogs(const TScriptedDialogs&) = delete;
  TScriptedDialogs& operator=(const TScriptedDialogs&) = delete;

  // The dialogs asked for so far, in order.
  const std::vector<TDialogForm>& Shown() const { return shown_; }

private:
  friend int RunDialog(const TDialogForm& form);
  std::deque<int> answers_;
  std::vector<TDialogForm> shown_;
};

} // namespace vel
