/*
 * Handles the button commands of script objects. The "btn" and "sbtn" kinds find a button inside
 * their object's presentation and pass it to DoButtonCommand. That function offers the command to
 * the message handler first and only then checks its own words for lock, check and click and their
 * "?" query forms. Each query clears the results and answers 1 or 0 in ResultInt element 0.
 */
#include "objects/controls/button_lib.h"
#include "script/commands/command_handlers.h"
#include "script/commands/command_support.h"

namespace vel {

namespace {

// Clicks the button at the centre of its hit area; a button without one is
// not clicked.
void ClickFromScript(TButtonLib& button) {
  int32_t x = 0, y = 0;
  // Click runs only when HitCentre returns true, and it gets kAnyInput (-1), the code that reaches
  // any object whose event mask is not 0.
  if (button.HitCentre(x, y)) button.Click(kAnyInput, x, y);
}

bool DoButtonObjectCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object) {
  auto* drawable = dynamic_cast<TVelObjectDataDrawable*>(&object);
  auto* button = drawable ? dynamic_cast<TButtonLib*>(&drawable->Presentation()) : nullptr;
  // When the object has no button, the command is logged and reported as taken (true), although
  // nothing ran.
  if (!button) {
    LogScriptError("button command on an object without a button: ", object.Name());
    return true;
  }
  return DoButtonCommand(script, code, arguments, *button);
}

} // namespace

// Each word comes in a plain form and a "?" query form; KnowsCommand accepts only the codes of
// these six words.
constexpr std::string_view kButtonWords[] = {"lk", "?lk", "ck", "?ck", "bc", "?bc"};

TCommandWords ButtonCommandWords() { return kButtonWords; }

bool DoButtonCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TButtonLib& button) {
  // The message commands are tried first, so a word that both tables held would go to the message
  // handler.
  if (DoMessageCommand(script, code, arguments, button)) return true;
  if (!KnowsCommand(kButtonWords, code)) return false;
  // Item 1 is evaluated only when flag is called, so query and click commands never evaluate it;
  // any nonzero value sets the state and 0 clears it.
  const auto flag = [&] { return EvalInt(script, ArgumentItem(arguments, 1)) != 0; };
  switch (code) {
  case CommandCodeOf("lk"):
    button.SetLock(flag());
    return true;
  case CommandCodeOf("?lk"):
    AnswerInts(script, {button.Locked() ? 1 : 0});
    return true;
  case CommandCodeOf("ck"):
    button.SetCheck(flag());
    return true;
  case CommandCodeOf("?ck"):
    AnswerInts(script, {button.Checked() ? 1 : 0});
    return true;
  case CommandCodeOf("bc"):
    ClickFromScript(button);
    return true;
  case CommandCodeOf("?bc"):
    AnswerInts(script, {button.Clicked() ? 1 : 0});
    return true;
  default:
    return false;
  }
}

bool DoBtnCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object) {
  return DoButtonObjectCommand(script, code, arguments, object);
}

bool DoSbtnCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object) {
  return DoButtonObjectCommand(script, code, arguments, object);
}

} // namespace vel
