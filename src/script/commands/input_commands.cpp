/*
 * Answers and changes input state for scripts: key tests and key lists, mouse position and wheel,
 * click handling, cursor visibility, and button-cursor movement and weights. When TInput is null,
 * each query answers 0 or leaves the results empty, and each setter that needs it does nothing.
 * Cursor settings go into the script's state record rather than into the input object.
 */
#include "base/number_text.h"
#include "devices/input_state.h"
#include "script/commands/command_handlers.h"
#include "script/commands/command_support.h"

#include <algorithm>

namespace vel {

constexpr std::string_view kInputWords[] = {
    "k", "kl", "sk", "mp", "smp", "mw", "sc", "ms", "mh", "gbc", "gsc", "bs", "bsv", "?bsv"};

TCommandWords InputCommandWords() { return kInputWords; }

bool DoInputCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom&) {
  if (!KnowsCommand(kInputWords, code)) return false;
  TInput* input = script.Input();
  TScriptStateRecord& state = script.State();
  const auto item = [&](size_t n) { return EvalInt(script, ArgumentItem(arguments, n)); };
  switch (code) {
  case CommandCodeOf("k"):
    AnswerInts(script, {input && input->IsInput(item(1)) ? 1 : 0});
    return true;
  case CommandCodeOf("kl"): {
    ClearResults(script);
    if (!input) return true;
    const std::vector<std::string> entries = input->GetInputList(item(1));
    // At most kResultSlots entries are copied. Each entry's text becomes an integer, or 0 when it
    // is not a number.
    const size_t count = std::min<size_t>(entries.size(), kResultSlots);
    for (size_t i = 0; i < count; ++i) SetResultInt(script, static_cast<int>(i), StrToIntDef(entries[i], 0));
    return true;
  }
  case CommandCodeOf("sk"):
    if (input) input->EmulateInput(item(1));
    return true;
  case CommandCodeOf("mp"):
    AnswerInts(script, {input ? input->MouseX() : 0, input ? input->MouseY() : 0});
    return true;
  case CommandCodeOf("smp"):
    if (input) input->SetMousePos(item(1), item(2));
    return true;
  case CommandCodeOf("mw"):
    AnswerInts(script, {input ? input->WheelDelta() : 0});
    return true;
  case CommandCodeOf("sc"):
    AnswerInts(script, {script.ClickHandled() ? 1 : 0});
    return true;
  case CommandCodeOf("ms"):
    // Only the value 1 shows the cursor; any other value stores 0.
    state.CursorVisible = item(1) == 1 ? 1 : 0;
    return true;
  case CommandCodeOf("mh"):
    state.CursorHideTime = item(1);
    return true;
  case CommandCodeOf("gbc"):
    script.StoreClickedButton();
    return true;
  case CommandCodeOf("gsc"):
    script.StoreChangedBar();
    return true;
  case CommandCodeOf("bs"): {
    const std::string direction = EvalText(script, ArgumentItem(arguments, 1));
    // An unknown direction word does nothing.
    if (direction == "up") script.MoveCursorUp();
    else if (direction == "down") script.MoveCursorDown();
    else if (direction == "left") script.MoveCursorLeft();
    else if (direction == "right") script.MoveCursorRight();
    return true;
  }
  case CommandCodeOf("bsv"):
    state.CursorWeightAlong = item(1);
    state.CursorWeightAcross = item(2);
    return true;
  case CommandCodeOf("?bsv"):
    AnswerInts(script, {state.CursorWeightAlong, state.CursorWeightAcross});
    return true;
  default:
    return false;
  }
}

} // namespace vel
