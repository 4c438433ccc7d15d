#include "objects/vel_graphic.h"
#include "script/commands/command_handlers.h"
#include "script/commands/command_support.h"

namespace vel {

namespace {

// An optional priority item: none given is 65535 (no priority).
int32_t PriorityItem(TVelScript& script, const TArgumentList& arguments, size_t n) {
  const std::string& item = ArgumentItem(arguments, n);
  return item.empty() ? TVelGraphic::kNoPriority : EvalInt(script, item);
}

// fdi and fdo: ms, type, then a rule or effect file and a priority (types 0,
// 1 and 3), or a colour, a blend sub-mode and a priority (type 2).
void StartTransition(TVelScript& script, const TArgumentList& arguments, TVelGraphic& graphic, bool in) {
  const int32_t duration = EvalInt(script, ArgumentItem(arguments, 1));
  const int32_t type = EvalInt(script, ArgumentItem(arguments, 2));
  if (type == 0 || type == 1 || type == 3) {
    const std::string file = SearchedFile(script, ArgumentItem(arguments, 3));
    const int32_t priority = PriorityItem(script, arguments, 4);
    if (in) {
      graphic.StartTransitionIn(duration, priority, file);
    } else {
      graphic.StartTransitionOut(duration, priority, file);
    }
  } else if (type == 2) {
    const auto colour = static_cast<uint32_t>(EvalInt(script, ArgumentItem(arguments, 3)));
    const int32_t subMode = EvalInt(script, ArgumentItem(arguments, 4));
    graphic.StartColorFade(duration, PriorityItem(script, arguments, 5), subMode, colour);
  }
  script.SkipFrameTime();
}

} // namespace

constexpr std::string_view kEffectWords[] = {
    "bg", "?bg", "fdi", "fdo", "i", "c", "?c", "cc", "mb", "?mb", "sc", "?sc", "dc", "?dc"};

TCommandWords EffectCommandWords() { return kEffectWords; }

// The screen effect object: the background colour, transitions, freezes and
// after-images. The main form takes the colour over at the script's next update.
bool DoEffectCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom&) {
  if (!KnowsCommand(kEffectWords, code)) return false;
  TScriptGraphic& screen = script.Graphic();
  const auto item = [&](size_t n) { return EvalInt(script, ArgumentItem(arguments, n)); };
  switch (code) {
  case CommandCodeOf("bg"):
    screen.SetBackgroundColor(static_cast<uint32_t>(item(1)));
    return true;
  case CommandCodeOf("?bg"):
    ClearResults(script);
    SetResultInt(script, 0, static_cast<int32_t>(screen.BackgroundColor()));
    return true;
  case CommandCodeOf("cc"):
    return true;
  default:
    break;
  }
  TVelGraphic* graphic = screen.Transitions();
  switch (code) {
  case CommandCodeOf("fdi"):
  case CommandCodeOf("fdo"):
    if (graphic) StartTransition(script, arguments, *graphic, code == CommandCodeOf("fdi"));
    return true;
  case CommandCodeOf("i"):
    if (graphic) graphic->EndTransition();
    return true;
  case CommandCodeOf("c"):
    // A flag of 0 lets a freeze go; an optional second item freezes below that priority.
    if (!graphic) return true;
    if (item(1) != 0) {
      graphic->Freeze(PriorityItem(script, arguments, 2));
    } else if (graphic->Frozen()) {
      graphic->EndTransition();
    }
    return true;
  case CommandCodeOf("?c"):
    AnswerInts(script, {graphic && graphic->Frozen() ? 1 : 0});
    return true;
  case CommandCodeOf("mb"):
    if (graphic) graphic->SetAfterImage(item(1) != 0);
    return true;
  case CommandCodeOf("?mb"):
    AnswerInts(script, {graphic && graphic->AfterImage() ? 1 : 0});
    return true;
  case CommandCodeOf("sc"): {
    const int32_t channel = item(1);
    if (channel < 0 || channel >= kStreamChannelCount) {
      LogScriptError("\\sc:範囲外のチャンネルを指定しました", "");
    } else if (graphic) {
      graphic->SetLipSyncChannel(channel);
    }
    return true;
  }
  case CommandCodeOf("?sc"):
    AnswerInts(script, {graphic ? graphic->LipSyncChannel() : 0});
    return true;
  case CommandCodeOf("dc"): {
    const int32_t channel = item(1);
    if (channel < 0 || channel >= kEffectChannelCount) {
      LogScriptError("\\dc:範囲外のチャンネルを指定しました", "");
    } else if (graphic) {
      graphic->SetSoundChannel(channel);
    }
    return true;
  }
  case CommandCodeOf("?dc"):
    AnswerInts(script, {graphic ? graphic->SoundChannel() : 0});
    return true;
  default:
    return false;
  }
}

} // namespace vel
