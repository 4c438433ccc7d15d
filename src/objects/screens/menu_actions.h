#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vel {

// Result codes of the system menu's actions.
enum class MenuResult : int32_t {
  None = 0,
  Cancel = 1,
  Load = 2,
  Save = 3,
  Log = 4,
  Text = 5,
  View = 6,
  Skip = 7,
  Auto = 8,
  LogSkip = 9,
  Screen = 10,
  Config = 11,
  Exit = 12,
  Reset = 13,
  QuickSave = 14,
  QuickLoad = 15,
  SelectLoad = 16,
  SceneReturn = 17,
  SceneSkipLoad = 18,
  SceneSkipNoLoad = 19,
};

// What a button's action text asks for: a result code, a script label to run
// or a variable to toggle. An unknown word does nothing.
struct TMenuAction {
  enum class Kind { Nothing, Result, Script, Value };
  Kind What = Kind::Nothing;
  MenuResult Result = MenuResult::None;
  std::string Argument;  // the label or the variable name
};

// The word before ":" (any letter case) and the argument after it.
TMenuAction ParseMenuAction(std::string_view text);

// The script's lock bits the menu's actions test.
enum class MenuLock { Load, Save, Log, View, Screen, Config, Reset };

// What the menu asks of the game to lock its buttons and carry out the script
// and value actions.
class TMenuHost {
public:
  virtual ~TMenuHost() = default;
  virtual bool LockSet(MenuLock lock) const = 0;
  virtual bool CanSkip() const = 0;
  virtual bool CanAuto() const = 0;
  virtual bool CanReadSkip() const = 0;
  virtual bool CanSceneReturn() const = 0;
  virtual bool CanSceneSkip() const = 0;
  // True when any quick save slot holds a game.
  virtual bool AnyQuickSave() const = 0;
  virtual bool SelectSaveExists() const = 0;
  // The variable's value; none when it does not exist or holds no integer.
  virtual std::optional<int32_t> IntVariable(std::string_view name) const = 0;
  virtual void SetIntVariable(std::string_view name, int32_t value) = 0;
  virtual void RunLabel(std::string_view label) = 0;
};

// Whether the action's button is locked now.
bool MenuActionLocked(const TMenuAction& action, const TMenuHost& host);

// A screen's input pause: counts down by the elapsed time, never below 0.
class TScreenMuteTimer {
public:
  void Set(int32_t ms) { remaining_ = ms > 0 ? ms : 0; }
  // Counts down; true when the pause is over (also in the update that ends it).
  bool Update(int32_t elapsedMs);
  int32_t Remaining() const { return remaining_; }

private:
  int32_t remaining_ = 0;
};

} // namespace vel
