/*
 * Handles the camera words "i", "p" and "mm" and their queries on the script's camera, which must
 * be a TCamera. "p" evaluates items 1 to 3 in order for MoveTo, and "?p" answers X and Y in
 * ResultInt elements 0 and 1.
 */
#include "script/commands/command_handlers.h"
#include "script/commands/command_support.h"
#include "script/interpreter/camera.h"

namespace vel {

constexpr std::string_view kCameraWords[] = {"i", "p", "?p", "mm", "?mm"};

TCommandWords CameraCommandWords() { return kCameraWords; }

bool DoCameraCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object) {
  auto* camera = dynamic_cast<TCamera*>(&script.Camera());
  if (!camera) {
    LogScriptError("camera command without a camera: ", object.Name());
    // This check comes before KnowsCommand, so when there is no TCamera every word, known or not,
    // is logged and counted as taken.
    return true;
  }
  if (!KnowsCommand(kCameraWords, code)) return false;
  const auto item = [&](size_t n) { return EvalInt(script, ArgumentItem(arguments, n)); };
  switch (code) {
  case CommandCodeOf("i"):
    camera->Reset();
    return true;
  case CommandCodeOf("p"):
    camera->MoveTo(item(1), item(2), item(3));
    return true;
  case CommandCodeOf("?p"):
    AnswerInts(script, {camera->X(), camera->Y()});
    return true;
  case CommandCodeOf("mm"):
    // The evaluated integer is cast to uint8_t, so 257 becomes 1 and -1 becomes 255.
    camera->SetMoveType(static_cast<uint8_t>(item(1)));
    return true;
  case CommandCodeOf("?mm"):
    AnswerInts(script, {camera->MoveType()});
    return true;
  default:
    return false;
  }
}

} // namespace vel
