/*
 * Handles the scroll-bar words for drawable objects whose presentation is an image scroll bar.
 * DoBarCommand finds the bar, and DoScrollBarCommand filters the word list and runs the bar-wide
 * words itself. The remaining image settings go to DoBothImagesCommand, which lets the shared
 * image handler apply them to the thumb and then copies the stored field to the bar image, so both
 * images stay in step.
 */
#include "base/budget.h"
#include "objects/controls/image_scroll_bar.h"
#include "script/commands/command_handlers.h"
#include "script/commands/command_support.h"

namespace vel {

namespace {

// The arguments name the bar first and the thumb second; the scroll bar
// loads them the other way round.
void LoadBarFiles(TVelScript& script, const TArgumentList& arguments, TImageScrollBar& bar) {
  const std::string barFile = SearchedFile(script, ArgumentItem(arguments, 1));
  const std::string thumbFile = SearchedFile(script, ArgumentItem(arguments, 2));
  const int32_t orientation = EvalInt(script, ArgumentItem(arguments, 3));
  // Budget refusals are counted before and after the load, so a load that reports success but was
  // refused along the way is still logged.
  const int64_t refusals = BudgetRefusalsOnThisThread();
  if (bar.LoadFiles(thumbFile, barFile, orientation) && BudgetRefusalsOnThisThread() == refusals) return;
  std::string joined;
  // Only non-empty names are joined, with a colon between them: a bar "a.png" with no thumb logs
  // "a.png", while both files give "a.png:b.png".
  for (const std::string* name : {&barFile, &thumbFile}) {
    if (name->empty()) continue;
    if (!joined.empty()) joined += ':';
    joined += *name;
  }
  LogScriptError("\\l：画像にロードに失敗：", FailedLoadSubject(joined, refusals));
}

// The image settings a bar takes on both its images: the thumb takes the
// command as an image does (queries answer from it), the bar image follows.
bool DoBothImagesCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TImageScrollBar& bar) {
  TImageLib& thumb = bar.Thumb();
  TImageLib& image = bar.BarImage();
  switch (code) {
  case CommandCodeOf("in"):
    // The thumb is changed first and its field is read back afterwards, so the bar image receives
    // the value the thumb handler evaluated and stored.
    DoImageCommand(script, code, arguments, thumb);
    image.SetEventMask(thumb.EventMask());
    return true;
  case CommandCodeOf("out"):
    DoImageCommand(script, code, arguments, thumb);
    image.SetTextDrawMask(thumb.DrawMask());
    return true;
  case CommandCodeOf("ui"):
    DoImageCommand(script, code, arguments, thumb);
    image.SetUserInts(thumb.UserInts());
    return true;
  case CommandCodeOf("us"):
    DoImageCommand(script, code, arguments, thumb);
    image.SetUserTexts(thumb.UserTexts());
    return true;
  case CommandCodeOf("sc"):
    DoImageCommand(script, code, arguments, thumb);
    image.SetLipSyncChannel(thumb.LipSyncChannel());
    return true;
  case CommandCodeOf("dc"):
    DoImageCommand(script, code, arguments, thumb);
    image.SetSoundChannel(thumb.SoundChannel());
    return true;
  case CommandCodeOf("?in"):
  case CommandCodeOf("?out"):
  case CommandCodeOf("?ui"):
  case CommandCodeOf("?us"):
  case CommandCodeOf("?sc"):
  case CommandCodeOf("?dc"):
    // Queries answer from the thumb alone; the bar image holds the same values through the copying
    // above.
    return DoImageCommand(script, code, arguments, thumb);
  default:
    return false;
  }
}

} // namespace

constexpr std::string_view kScrollBarWords[] = {
    "l", "?l", "i", "p", "?p", "e", "d", "?e", "v", "?v", "mv", "?mv", "in", "?in", "out", "?out", "ui", "?ui", "us",
    "?us", "sc", "?sc", "dc", "?dc"};

TCommandWords ScrollBarCommandWords() { return kScrollBarWords; }

bool DoScrollBarCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TImageScrollBar& bar) {
  // Words outside the list return false before any argument is evaluated, so the default branch
  // below only ever sees the shared image words.
  if (!KnowsCommand(kScrollBarWords, code)) return false;
  const auto item = [&](size_t n) { return EvalInt(script, ArgumentItem(arguments, n)); };
  switch (code) {
  case CommandCodeOf("l"):
    LoadBarFiles(script, arguments, bar);
    return true;
  case CommandCodeOf("?l"):
    ClearResults(script);
    SetResultStr(script, 0, bar.BarFile());
    SetResultStr(script, 1, bar.ThumbFile());
    return true;
  case CommandCodeOf("i"):
    bar.Reset();
    return true;
  case CommandCodeOf("p"): {
    // The coordinates go into named locals first because the order in which function arguments are
    // evaluated is unspecified, and EvalInt may have side effects.
    const int32_t x = item(1), y = item(2), z = item(3);
    bar.SetPosition(x, y, z);
    return true;
  }
  case CommandCodeOf("?p"):
    AnswerInts(script, {bar.X(), bar.Y(), bar.Z()});
    return true;
  case CommandCodeOf("e"):
    // Appearing and disappearing act on both images, but "?e" answers from the bar's own
    // visibility.
    bar.Thumb().Appear();
    bar.BarImage().Appear();
    return true;
  case CommandCodeOf("d"):
    bar.Thumb().Disappear();
    bar.BarImage().Disappear();
    return true;
  case CommandCodeOf("?e"):
    AnswerInts(script, {bar.Visible() ? 1 : 0});
    return true;
  case CommandCodeOf("v"):
    bar.ChangeValue(item(1));
    return true;
  case CommandCodeOf("?v"):
    AnswerInts(script, {bar.Value()});
    return true;
  case CommandCodeOf("mv"):
    bar.SetMax(item(1));
    return true;
  case CommandCodeOf("?mv"):
    AnswerInts(script, {bar.Max()});
    return true;
  default:
    return DoBothImagesCommand(script, code, arguments, bar);
  }
}

bool DoBarCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object) {
  auto* drawable = dynamic_cast<TVelObjectDataDrawable*>(&object);
  auto* bar = drawable ? dynamic_cast<TImageScrollBar*>(&drawable->Presentation()) : nullptr;
  // A missing bar is logged, and true is returned so the word counts as handled.
  if (!bar) {
    LogScriptError("scroll-bar command on an object without a scroll bar: ", object.Name());
    return true;
  }
  return DoScrollBarCommand(script, code, arguments, *bar);
}

} // namespace vel
