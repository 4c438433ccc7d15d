#pragma once
#include <deque>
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
