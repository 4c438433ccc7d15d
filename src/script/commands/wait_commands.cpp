/*
 * Puts the current script routine into one of its wait states, or marks the nearest stopped
 * routine, by setting fields on TScriptRoutine: WaitState, the two counters, the sound channel and
 * the labels. A counter given as 0 becomes kEndless for stop, clk and btn. wait, clk, time and
 * sndt first reset the ResultClkInt result to 0.
 */
#include "base/system_data.h"
#include "script/commands/command_handlers.h"
#include "script/commands/command_support.h"

#include <algorithm>

namespace vel {

namespace {

// This is stored as the counter when a script gives 0 to stop, clk or btn.
constexpr int32_t kEndless = -1;

void ClearClickResult(TVelScript& script) { script.SetIntVariable("ResultClkInt", 0, 0); }

// The label of an optional argument; empty when it is not given.
std::string OptionalLabel(TVelScript& script, const std::string& argument) {
  return argument.empty() ? std::string() : script.ArgumentLabel(argument);
}

// The routine nearest the top that is stopped or ending its stop.
TScriptRoutine* StoppedRoutine(TVelScript& script) {
  // The thread is searched from the top down, so the most recently entered stopped routine wins,
  // even when it is not the current one.
  TScriptThread& thread = script.Thread();
  for (int i = thread.Count() - 1; i >= 0; --i) {
    TScriptRoutine* routine = thread.Routine(i);
    if (routine->WaitState == ScriptWaitState::Stop || routine->WaitState == ScriptWaitState::StopEnding)
      return routine;
  }
  return nullptr;
}

void SetStoppedRoutineState(TVelScript& script, ScriptWaitState state) {
  // With no stopped routine on the thread, this does nothing.
  if (TScriptRoutine* routine = StoppedRoutine(script)) routine->WaitState = state;
}

void Stop(TVelScript& script, const TArgumentList& arguments) {
  // Without an event label, stop re-stops the nearest stopped routine instead, for example one
  // that play has set to StopEnding.
  if (arguments[1].empty()) {
    SetStoppedRoutineState(script, ScriptWaitState::Stop);
    return;
  }
  TScriptRoutine& routine = script.CurrentRoutine();
  routine.EventLabel = script.ArgumentLabel(arguments[1]);
  routine.Counter = EvalInt(script, arguments[2]);
  if (routine.Counter == 0) routine.Counter = kEndless;
  // Counter2 is copied after the 0-to-kEndless change, so stop with a count of 0 and no third
  // argument leaves both counters at -1.
  routine.Counter2 = arguments[3].empty() ? routine.Counter : EvalInt(script, arguments[3]);
  routine.WaitState = ScriptWaitState::Stop;
}

void ClickWait(TVelScript& script, const TArgumentList& arguments) {
  ClearClickResult(script);
  TScriptRoutine& routine = script.CurrentRoutine();
  routine.WaitState = ScriptWaitState::ClickWait;
  routine.Counter = EvalInt(script, arguments[1]);
  if (routine.Counter == 0) {
    routine.Counter = kEndless;
    // An endless click wait also adds the auto-play click time to the shared auto-advance timer,
    // saturating instead of overflowing.
    TVelScript::AutoAdvanceTimer() = SaturatingAdd(TVelScript::AutoAdvanceTimer(), SystemConfig.AutoPlayClickTime);
  }
  routine.Counter2 = arguments[2].empty() ? routine.Counter : EvalInt(script, arguments[2]);
  routine.ClickLabel = OptionalLabel(script, arguments[3]);
}

} // namespace

constexpr std::string_view kWaitWords[] = {
    "wait", "clk", "time", "sndt", "wav", "msg", "btn", "stop", "play", "draw"};

TCommandWords WaitCommandWords() { return kWaitWords; }

bool DoWaitCommand(TVelScript& script, int32_t code, TArgumentList& arguments) {
  if (!KnowsCommand(kWaitWords, code)) return false;
  // Missing trailing arguments are padded as empty strings up to kMinArguments, and the handlers
  // below read an empty argument as not given.
  arguments.resize(std::max<size_t>(arguments.size(), kMinArguments));
  TScriptRoutine& routine = script.CurrentRoutine();
  switch (code) {
  case CommandCodeOf("wait"):
    ClearClickResult(script);
    routine.Counter = EvalInt(script, arguments[1]);
    // A count of 0 or less still sets the counter but leaves the wait state as it was, so the
    // routine does not wait.
    if (routine.Counter > 0) routine.WaitState = ScriptWaitState::Wait;
    return true;
  case CommandCodeOf("clk"):
    ClickWait(script, arguments);
    return true;
  case CommandCodeOf("time"):
    ClearClickResult(script);
    routine.Counter = EvalInt(script, arguments[1]);
    routine.WaitState = ScriptWaitState::TimeWait;
    routine.ClickLabel = OptionalLabel(script, arguments[3]);
    return true;
  case CommandCodeOf("sndt"):
    ClearClickResult(script);
    // The channel is capped above at the last stream channel.
    routine.SoundChannel = std::min(EvalInt(script, arguments[1]), kStreamChannelCount - 1);
    routine.Counter = EvalInt(script, arguments[2]);
    routine.ClickLabel = OptionalLabel(script, arguments[3]);
    routine.WaitState = ScriptWaitState::SoundPositionWait;
    return true;
  case CommandCodeOf("wav"):
    routine.SoundChannel = EvalInt(script, arguments[1]);
    routine.WaitState = ScriptWaitState::WaveWait;
    return true;
  case CommandCodeOf("msg"):
    routine.WaitState = ScriptWaitState::MessageWait;
    return true;
  case CommandCodeOf("btn"):
    routine.Counter = EvalInt(script, arguments[1]);
    if (routine.Counter == 0) routine.Counter = kEndless;
    routine.WaitState = ScriptWaitState::ButtonWait;
    return true;
  case CommandCodeOf("stop"):
    Stop(script, arguments);
    return true;
  case CommandCodeOf("play"):
    // This marks the nearest stopped routine StopEnding; a later stop without arguments can set it
    // back to Stop.
    SetStoppedRoutineState(script, ScriptWaitState::StopEnding);
    return true;
  case CommandCodeOf("draw"):
    script.PauseLines();
    return true;
  default:
    return false;
  }
}

} // namespace vel
