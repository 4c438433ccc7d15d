/*
 * Turns menu action text of the form word or word:argument into a script call, a variable value or
 * a fixed menu result. MenuActionLocked decides whether an action is locked by asking the host for
 * its lock flags and abilities. TScreenMuteTimer counts milliseconds down to zero and reports when
 * it gets there.
 */
#include "objects/screens/menu_actions.h"

#include "platform/paths.h"

#include <array>
#include <utility>

namespace vel {

namespace {

// The words are compared with the lower-cased text before the colon. Each word is unique, so at
// most one entry matches.
constexpr std::array<std::pair<std::string_view, MenuResult>, 19> kResultWords{{
    {"cancel", MenuResult::Cancel},
    {"load", MenuResult::Load},
    {"save", MenuResult::Save},
    {"log", MenuResult::Log},
    {"text", MenuResult::Text},
    {"view", MenuResult::View},
    {"skip", MenuResult::Skip},
    {"auto", MenuResult::Auto},
    {"logskip", MenuResult::LogSkip},
    {"screen", MenuResult::Screen},
    {"config", MenuResult::Config},
    {"exit", MenuResult::Exit},
    {"reset", MenuResult::Reset},
    {"quicksave", MenuResult::QuickSave},
    {"quickload", MenuResult::QuickLoad},
    {"selectload", MenuResult::SelectLoad},
    {"scenereturn", MenuResult::SceneReturn},
    {"sceneskipload", MenuResult::SceneSkipLoad},
    {"sceneskipnoload", MenuResult::SceneSkipNoLoad},
}};

} // namespace

TMenuAction ParseMenuAction(std::string_view text) {
  // Everything after the first colon is the argument, so "script:a:b" gives the argument "a:b".
  // With no colon, substr(0, npos) takes the whole text as the word.
  const size_t colon = text.find(':');
  const std::string word = AsciiLower(text.substr(0, colon));
  TMenuAction action;
  // The argument is kept even when the word is unknown, though the kind then keeps its default
  // value.
  if (colon != std::string_view::npos) action.Argument = std::string(text.substr(colon + 1));
  if (word == "script") {
    action.What = TMenuAction::Kind::Script;
  } else if (word == "value") {
    action.What = TMenuAction::Kind::Value;
  } else {
    for (const auto& [name, result] : kResultWords) {
      if (word == name) {
        action.What = TMenuAction::Kind::Result;
        action.Result = result;
      }
    }
  }
  return action;
}

bool MenuActionLocked(const TMenuAction& action, const TMenuHost& host) {
  switch (action.What) {
  case TMenuAction::Kind::Nothing: return false;
  // A script action with no argument is locked.
  case TMenuAction::Kind::Script: return action.Argument.empty();
  // A value action is locked when the host has no integer variable by that name.
  case TMenuAction::Kind::Value: return !host.IntVariable(action.Argument).has_value();
  case TMenuAction::Kind::Result: break;
  }
  switch (action.Result) {
  case MenuResult::Load: return host.LockSet(MenuLock::Load);
  // Quick save shares the save lock, and exit shares the reset lock.
  case MenuResult::Save:
  case MenuResult::QuickSave: return host.LockSet(MenuLock::Save);
  case MenuResult::Log: return host.LockSet(MenuLock::Log);
  case MenuResult::View: return host.LockSet(MenuLock::View);
  case MenuResult::Skip: return !host.CanSkip();
  case MenuResult::Auto: return !host.CanAuto();
  case MenuResult::LogSkip: return !host.CanReadSkip();
  case MenuResult::Screen: return host.LockSet(MenuLock::Screen);
  case MenuResult::Config: return host.LockSet(MenuLock::Config);
  case MenuResult::Exit:
  case MenuResult::Reset: return host.LockSet(MenuLock::Reset);
  // Quick load also needs at least one quick save to exist, and select load needs its select save.
  case MenuResult::QuickLoad: return host.LockSet(MenuLock::Load) || !host.AnyQuickSave();
  case MenuResult::SelectLoad: return host.LockSet(MenuLock::Load) || !host.SelectSaveExists();
  case MenuResult::SceneReturn: return !host.CanSceneReturn();
  case MenuResult::SceneSkipLoad:
  case MenuResult::SceneSkipNoLoad: return !host.CanSceneSkip();
  // Cancel, Text and any other result are never locked.
  default: return false;
  }
}

bool TScreenMuteTimer::Update(int32_t elapsedMs) {
  // Example: with 100 remaining, 30 elapsed leaves 70, and 80 more clamps to 0. An elapsed time of
  // 0 or less leaves the count unchanged. Once it reaches zero, it reports true on every later
  // call.
  if (elapsedMs > 0) remaining_ = elapsedMs >= remaining_ ? 0 : remaining_ - elapsedMs;
  return remaining_ == 0;
}

} // namespace vel
