/*
 * Runs the image commands of script objects and cursors against a TImageLib. DoImageCommand holds
 * the whole word set. DoImgCommand reaches the image through a drawable object's presentation,
 * while DoCsrCommand and DoScsrCommand reach it through the script's cursor or system cursor
 * image. Each of these logs and reports the command handled when there is no image. Words starting
 * with '?' fill the result variables, mostly through AnswerInts.
 */
#include "base/budget.h"
#include "objects/drawable_objects.h"
#include "objects/image_lib.h"
#include "imaging/animation/animation_bmp.h"
#include "script/commands/command_handlers.h"
#include "script/commands/command_support.h"
#include "script/commands/script_image.h"

#include <algorithm>
#include <cstdio>

namespace vel {

namespace {

// Each of the NameCount arguments is resolved through SearchedFile. The non-empty names are joined
// with ':' only for the error message, so "a.png" and "b.png" give "a.png:b.png".
void LoadImageFiles(TVelScript& script, const TArgumentList& arguments, TImageLib& image) {
  std::array<std::string, TImageLib::NameCount> names;
  std::string joined;
  for (size_t i = 0; i < names.size(); ++i) {
    names[i] = SearchedFile(script, ArgumentItem(arguments, i + 1));
    if (names[i].empty()) continue;
    if (!joined.empty()) joined += ':';
    joined += names[i];
  }
  // The refusal count is read before the load, so a refusal raised during the load shows up as a
  // changed count.
  const int64_t refusals = BudgetRefusalsOnThisThread();
  // LoadFile takes the names in the order 0, 1, 4, 3, 2.
  const bool loaded = image.LoadFile(names[0], names[1], false, false, names[4], names[3], names[2]);
  // A picture of a ".b" file that the budget left blank fails the load too.
  if (!loaded || BudgetRefusalsOnThisThread() != refusals)
    LogScriptError("\\l：画像にロードに失敗：", FailedLoadSubject(joined, refusals));
  // This runs whether or not the load succeeded.
  script.SkipFrameTime();
}

// Sets a layer's wait or clock; an index outside 0 .. 255 sets every layer.
template <typename Set>
void SetLayers(int32_t layer, Set set) {
  // Layer 3 sets only layer 3, while -1 or MaxLayers sets every layer from 0 to MaxLayers - 1.
  if (layer >= 0 && layer < TAnimationBmp::MaxLayers) {
    set(layer);
    return;
  }
  for (int32_t i = 0; i < TAnimationBmp::MaxLayers; ++i) set(i);
}

// Queries clamp the index instead of spreading it: -5 reads layer 0, and a too-large index reads
// the last layer.
int32_t ClampLayer(int32_t layer) { return std::clamp(layer, 0, TAnimationBmp::MaxLayers - 1); }

// A mask argument: 255 when left empty.
int32_t MaskArgument(TVelScript& script, const std::string& argument) {
  return argument.empty() ? 255 : EvalInt(script, argument);
}

} // namespace

constexpr std::string_view kImageWords[] = {
    "l", "?l", "i", "e", "?e", "d", "p", "?p", "a", "?a", "alg", "?alg", "m", "?m", "mm", "?mm", "ds", "ss", "sp",
    "?sp", "fr", "lst", "?lst", "lsk", "?lsk", "flt", "?flt", "tmp", "?tmp", "sc", "?sc", "dc", "?dc", "in", "?in",
    "out", "?out", "ui", "?ui", "us", "?us", "?wh"};

TCommandWords ImageCommandWords() { return kImageWords; }

bool DoImageCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TImageLib& image) {
  if (!KnowsCommand(kImageWords, code)) return false;
  // item(n) evaluates argument n as an integer each time it is called.
  const auto item = [&](size_t n) { return EvalInt(script, ArgumentItem(arguments, n)); };
  switch (code) {
  case CommandCodeOf("l"):
    LoadImageFiles(script, arguments, image);
    return true;
  case CommandCodeOf("?l"):
    ClearResults(script);
    // One text result is set per file-name slot, from 0 to NameCount - 1.
    for (int i = 0; i < TImageLib::NameCount; ++i) SetResultStr(script, i, image.FileName(i));
    return true;
  case CommandCodeOf("i"):
    image.Reset();
    return true;
  case CommandCodeOf("e"):
    image.Appear();
    return true;
  case CommandCodeOf("?e"):
    AnswerInts(script, {image.Visible() ? 1 : 0});
    return true;
  case CommandCodeOf("d"):
    image.Disappear();
    return true;
  case CommandCodeOf("p"):
    image.MoveTo(item(1), item(2), item(3), item(4));
    return true;
  case CommandCodeOf("?p"):
    // Answers the anchored X and Y for index 0, then the target Z.
    AnswerInts(script, {image.GetAnchoredX(0), image.GetAnchoredY(0), image.TargetZ()});
    return true;
  case CommandCodeOf("a"):
    image.FadeTo(item(1), item(2));
    return true;
  case CommandCodeOf("?a"):
    AnswerInts(script, {image.Alpha()});
    return true;
  case CommandCodeOf("alg"):
    image.SetAnchor(item(1), item(2));
    return true;
  case CommandCodeOf("?alg"):
    AnswerInts(script, {image.AnchorX(), image.AnchorY()});
    return true;
  case CommandCodeOf("m"): {
    // A text value selects the motion by name; any other kind uses its integer.
    const TReturnValue motion = script.Evaluate(ArgumentItem(arguments, 1));
    if (motion.kind == ValueKind::Text)
      image.SetMotionByName(motion.text);
    else
      image.SetMotion(motion.integer);
    return true;
  }
  case CommandCodeOf("?m"):
    AnswerInts(script, {image.GetMotion()});
    // The name is set after AnswerInts, so one call fills both integer result 0 and text result 0.
    SetResultStr(script, 0, image.GetMotionName());
    return true;
  case CommandCodeOf("mm"):
    // Only the low 8 bits of the value are kept.
    image.SetScriptFlag(uint8_t(item(1)));
    return true;
  case CommandCodeOf("?mm"):
    AnswerInts(script, {image.ScriptFlag()});
    return true;
  case CommandCodeOf("ds"):
    // The arguments are x, y, width and height, and the clip rectangle takes right and bottom
    // edges: 10,20,30,40 gives 10,20,40,60.
    image.SetClipRect(item(1), item(2), item(1) + item(3), item(2) + item(4));
    return true;
  case CommandCodeOf("ss"):
    image.SetHitRect(item(1), item(2), item(3), item(4));
    return true;
  case CommandCodeOf("sp"):
    image.SetHitPointOffset(item(1), item(2));
    return true;
  case CommandCodeOf("?sp"):
    AnswerInts(script, {image.HotPointX(), image.HotPointY()});
    return true;
  case CommandCodeOf("fr"): {
    // Builds a rectangle spec for LoadFile from four integers plus the fifth as eight hex digits
    // after '$', so 255 gives "$000000ff". 96 bytes is more than the longest such spec.
    char spec[96];
    std::snprintf(spec, sizeof spec, "rect,%d,%d,%d,%d,$%.8x", item(1), item(2), item(3), item(4),
                  uint32_t(item(5)));
    image.LoadFile(spec);
    return true;
  }
  case CommandCodeOf("lst"): {
    const int32_t wait = item(2);
    // The wait is evaluated once and then applied to one layer or to all of them.
    SetLayers(item(1), [&](int32_t i) { image.Animation().SetLayerWait(i, wait); });
    return true;
  }
  case CommandCodeOf("?lst"):
    AnswerInts(script, {image.Animation().LayerWait(ClampLayer(item(1)))});
    return true;
  case CommandCodeOf("lsk"): {
    const int32_t ms = item(2);
    SetLayers(item(1), [&](int32_t i) { image.Animation().SetLayerTime(i, ms); });
    return true;
  }
  case CommandCodeOf("?lsk"):
    AnswerInts(script, {image.Animation().LayerTime(ClampLayer(item(1)))});
    return true;
  case CommandCodeOf("flt"): {
    const int32_t n = item(1);
    // An out-of-range effect index is ignored without a log. After a valid change, all effects are
    // applied again.
    if (n < 0 || n >= TImageLib::EffectCount) return true;
    image.SetEffect(n, EvalText(script, ArgumentItem(arguments, 2)));
    image.ApplyEffects();
    return true;
  }
  case CommandCodeOf("?flt"): {
    const int32_t n = item(1);
    ClearResults(script);
    // An out-of-range index leaves the results cleared.
    if (n >= 0 && n < TImageLib::EffectCount) SetResultStr(script, 0, image.Effect(n));
    return true;
  }
  case CommandCodeOf("tmp"):
    image.SetTempValue(uint8_t(item(1)));
    return true;
  case CommandCodeOf("?tmp"):
    AnswerInts(script, {image.TempValue()});
    return true;
  case CommandCodeOf("sc"): {
    const int32_t channel = item(1);
    // sc takes a stream channel and dc takes an effect channel. An out-of-range channel is logged
    // and the current channel is kept.
    if (channel < 0 || channel >= kStreamChannelCount)
      LogScriptError("\\sc:範囲外のチャンネルを指定しました", "");
    else
      image.SetLipSyncChannel(channel);
    return true;
  }
  case CommandCodeOf("?sc"):
    AnswerInts(script, {image.LipSyncChannel()});
    return true;
  case CommandCodeOf("dc"): {
    const int32_t channel = item(1);
    if (channel < 0 || channel >= kEffectChannelCount)
      LogScriptError("\\dc:範囲外のチャンネルを指定しました", "");
    else
      image.SetSoundChannel(channel);
    return true;
  }
  case CommandCodeOf("?dc"):
    AnswerInts(script, {image.SoundChannel()});
    return true;
  case CommandCodeOf("in"):
    // in and out use 255 when the argument is empty.
    image.SetEventMask(MaskArgument(script, ArgumentItem(arguments, 1)));
    return true;
  case CommandCodeOf("?in"):
    AnswerInts(script, {image.EventMask()});
    return true;
  case CommandCodeOf("out"):
    image.SetTextDrawMask(MaskArgument(script, ArgumentItem(arguments, 1)));
    return true;
  case CommandCodeOf("?out"):
    AnswerInts(script, {image.DrawMask()});
    return true;
  case CommandCodeOf("ui"): {
    std::vector<int32_t> values;
    // The user integers are replaced by every argument from 1 on, each evaluated as an integer.
    // With no arguments the list becomes empty.
    for (size_t i = 1; i < arguments.size(); ++i) values.push_back(item(i));
    image.SetUserInts(std::move(values));
    return true;
  }
  case CommandCodeOf("?ui"): {
    ClearResults(script);
    int index = 0;
    // Results are numbered from 0 in stored order.
    for (int32_t value : image.UserInts()) SetResultInt(script, index++, value);
    return true;
  }
  case CommandCodeOf("us"): {
    std::vector<std::string> texts;
    for (size_t i = 1; i < arguments.size(); ++i) texts.push_back(EvalText(script, arguments[i]));
    image.SetUserTexts(std::move(texts));
    return true;
  }
  case CommandCodeOf("?us"): {
    ClearResults(script);
    int index = 0;
    for (const std::string& text : image.UserTexts()) SetResultStr(script, index++, text);
    return true;
  }
  case CommandCodeOf("?wh"):
    AnswerInts(script, {image.GetWidth(), image.GetHeight()});
    return true;
  default:
    return false;
  }
}

bool DoImgCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object) {
  // A non-drawable object, or one whose presentation is not a TImageLib, is logged and returns
  // true, which reports the command as handled.
  auto* drawable = dynamic_cast<TVelObjectDataDrawable*>(&object);
  auto* image = drawable ? dynamic_cast<TImageLib*>(&drawable->Presentation()) : nullptr;
  if (!image) {
    LogScriptError("image command on an object without an image: ", object.Name());
    return true;
  }
  return DoImageCommand(script, code, arguments, *image);
}

bool DoCursorImageCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TScriptImage& part,
                          std::string_view name) {
  // A cursor part that is not a TScriptImageLib is logged and reported handled, the same way as in
  // DoImgCommand.
  auto* image = dynamic_cast<TScriptImageLib*>(&part);
  if (!image) {
    LogScriptError("image command on a cursor without an image: ", name);
    return true;
  }
  return DoImageCommand(script, code, arguments, image->Image());
}

bool DoCsrCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object) {
  return DoCursorImageCommand(script, code, arguments, script.CursorImage(), object.Name());
}

bool DoScsrCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object) {
  return DoCursorImageCommand(script, code, arguments, script.SysCursorImage(), object.Name());
}

} // namespace vel
