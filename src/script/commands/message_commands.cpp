/*
 * Routes script commands addressed to a message window. Image commands are tried first, then each
 * message word maps to one call on the window or to one query whose answer goes into the script's
 * results. DoMsgCommand finds the window behind a drawable object. MakeScriptMessageWindow builds
 * a window tied to the backlog, and that window adds its auto-mode waits to the interpreter's
 * shared auto-advance timer.
 */
#include "objects/drawable_objects.h"
#include "objects/messages/message_lib.h"
#include "script/commands/command_handlers.h"
#include "script/commands/command_support.h"

#include <string>

namespace vel {

constexpr std::string_view kMessageWords[] = {
    "t", "o", "n", "tp", "?tp", "w", "cc", "mc", "?mc", "lg", "gt", "ac", "wf", "wv", "sk", "sv", "agc", "ls", "ap",
    "?ap", "as", "?as", "ns", "?ns", "nsw", "?nsw", "ts"};

TCommandWords MessageCommandWords() { return kMessageWords; }

bool DoMessageCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TMessageLib& window) {
  // A word that DoImageCommand accepts never reaches the message switch below.
  if (DoImageCommand(script, code, arguments, window)) return true;
  if (!KnowsCommand(kMessageWords, code)) return false;
  const auto item = [&](size_t n) { return EvalInt(script, ArgumentItem(arguments, n)); };
  switch (code) {
  case CommandCodeOf("t"):
    // "t" passes its argument through ArgumentText. "o" evaluates its argument and shows only an
    // integer result; any other kind of value is logged and nothing is shown.
    window.SetText(script.ArgumentText(ArgumentItem(arguments, 1)));
    return true;
  case CommandCodeOf("o"): {
    const std::string& argument = ArgumentItem(arguments, 1);
    const TReturnValue value = script.Evaluate(argument);
    if (value.kind == ValueKind::Integer)
      window.SetText(std::to_string(value.integer));
    else
      LogScriptError("\\o：不正な値が入力されました：", argument);
    return true;
  }
  case CommandCodeOf("n"):
    // Sent as a tag string: for example, an item of 3 gives "n,3".
    window.ApplyTag("n," + std::to_string(item(1)));
    return true;
  case CommandCodeOf("tp"):
    window.SetTextPosition(item(1), item(2));
    return true;
  case CommandCodeOf("?tp"):
    // Results are cleared first, so no stale slot remains beside the two pen coordinates.
    ClearResults(script);
    SetResultInt(script, 0, window.Layout().Values().penX);
    SetResultInt(script, 1, window.Layout().Values().penY);
    return true;
  case CommandCodeOf("w"):
    window.SetWaitTag(item(1));
    return true;
  case CommandCodeOf("cc"):
    window.Clear();
    return true;
  case CommandCodeOf("mc"):
    window.Advance(kAnyInput);
    return true;
  case CommandCodeOf("?mc"):
    AnswerInts(script, {window.IsTyping() ? 1 : 0});
    return true;
  case CommandCodeOf("lg"):
    window.CommitLog();
    return true;
  case CommandCodeOf("gt"):
    AnswerInts(script, {window.HasPendingLog() ? 1 : 0});
    return true;
  case CommandCodeOf("ac"):
    window.SetSpeakerName(EvalText(script, ArgumentItem(arguments, 1)));
    return true;
  case CommandCodeOf("wf"): {
    const std::string& play = ArgumentItem(arguments, 2);
    // Without a second item the voice plays. With one, it plays only when that item evaluates to
    // exactly 1, so 0, 2 or -1 load the voice without playing it. SkipFrameTime follows every
    // voice load.
    window.PlayVoice(SearchedFile(script, ArgumentItem(arguments, 1)), play.empty() || EvalInt(script, play) == 1);
    script.SkipFrameTime();
    return true;
  }
  case CommandCodeOf("wv"):
    window.SetVoiceVolume(item(1));
    return true;
  case CommandCodeOf("sk"):
    window.SetVoiceSeek(item(1));
    return true;
  case CommandCodeOf("sv"):
    window.SetVoiceSkipSilence(item(1));
    return true;
  case CommandCodeOf("agc"):
    window.SetVoiceAGCLevel(item(1));
    return true;
  case CommandCodeOf("ls"):
    // For these switches any nonzero item counts as on; for example, 5 turns vertical layout on.
    window.SetVertical(item(1) != 0);
    return true;
  case CommandCodeOf("ap"):
    window.SetAutoWaitCount(item(1) != 0);
    return true;
  case CommandCodeOf("?ap"):
    AnswerInts(script, {window.AutoWaitCount() ? 1 : 0});
    return true;
  case CommandCodeOf("as"):
    window.SetAutoScroll(item(1) != 0);
    return true;
  case CommandCodeOf("?as"):
    AnswerInts(script, {window.AutoScroll() ? 1 : 0});
    return true;
  case CommandCodeOf("ns"):
    window.SetLineStart(item(1));
    return true;
  case CommandCodeOf("?ns"):
    AnswerInts(script, {window.LineStart()});
    return true;
  case CommandCodeOf("nsw"):
    window.SetWindowText(EvalText(script, ArgumentItem(arguments, 1)));
    return true;
  case CommandCodeOf("?nsw"):
    ClearResults(script);
    SetResultStr(script, 0, window.WindowText());
    return true;
  case CommandCodeOf("ts"):
    window.SetTextRect(item(1), item(2), item(3), item(4));
    return true;
  default:
    return false;
  }
}

bool DoMsgCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object) {
  auto* drawable = dynamic_cast<TVelObjectDataDrawable*>(&object);
  // Only a drawable whose presentation is a message window qualifies. Any other object is logged,
  // and the command still returns true as handled, so no other handler tries it.
  auto* window = drawable ? dynamic_cast<TMessageLib*>(&drawable->Presentation()) : nullptr;
  if (!window) {
    LogScriptError("message command on an object without a message window: ", object.Name());
    return true;
  }
  return DoMessageCommand(script, code, arguments, *window);
}

std::unique_ptr<TMessageLib> MakeScriptMessageWindow(TImageOwner owner, TScriptBacklog& backlog) {
  auto window = std::make_unique<TMessageLib>(owner, &backlog);
  window->SetFollowConfiguredSpeed(true);
  window->OnAutoModeWait = [](int32_t ms) {
    // The add saturates, so waits that pile up stop at the type's limit instead of wrapping.
    TVelScript::AutoAdvanceTimer() = SaturatingAdd(TVelScript::AutoAdvanceTimer(), ms);
  };
  return window;
}

} // namespace vel
