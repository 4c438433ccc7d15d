/*
 * Declares the game variables every script starts with: the result arrays, one object variable for
 * each system object, the NULL and NIL objects, fixed text values, and the lock and sound-kind
 * constants. A system object is created through the command set's factory only when it is missing,
 * and its variable holds the object's name.
 */
#include "script/commands/command_support.h"
#include "script/commands/install_commands.h"
#include "script/saves/save_folder.h"

namespace vel {

namespace {

constexpr uint16_t kAllPermissions = 255;

struct TSystemObject {
  std::string_view variable;
  std::string_view kindWord;
  int count;  // 0: a single object named as the variable; else elements "name,i"
};

// The llog variable uses the slog kind word, so its object is created as that kind but named after
// the variable.
constexpr TSystemObject kSystemObjects[] = {
    {"sys", "sys", 0},   {"dat", "dat", 0},   {"sdat", "sdat", 0},
    {"snd", "snd", kStreamChannelCount},      {"dsnd", "dsnd", kEffectChannelCount},
    {"eff", "eff", 0},   {"csr", "csr", 0},   {"scsr", "scsr", 0},  {"log", "log", 0},
    {"cam", "cam", 0},   {"rep", "rep", 0},   {"path", "path", 0},  {"show", "show", 0},
    {"tcp", "tcp", 0},   {"dlg", "dlg", 0},   {"llog", "slog", 0},  {"flog", "flog", 0},
    {"math", "math", 0}, {"cfg", "cfg", 0},   {"misc", "misc", 0},  {"inp", "inp", 0},
    {"skey", "skey", 0}, {"clip", "clip", 0}, {"dlgs", "dlgs", 0},  {"ext", "ext", 0},
};

struct TIntConstant {
  std::string_view name;
  int32_t value;
};

constexpr TIntConstant kConstants[] = {
    {"_lkScreen", kLockScreen}, {"_lkSave", kLockSave},   {"_lkLoad", kLockLoad},   {"_lkConfig", kLockConfig},
    {"_lkLog", kLockLog},       {"_lkView", kLockView},   {"_lkAuto", kLockAuto},   {"_lkSkip", kLockSkip},
    {"_lkJump", kLockJump},     {"_lkMenu", kLockMenu},   {"_lkReset", kLockReset}, {"_lkMinimize", kLockMinimize},
    {"_stBGM", 0},              {"_stVOICE", 1},          {"_stSE", 2},
};

struct TTextVariable {
  std::string_view name;
  std::string_view value;
};

constexpr TTextVariable kTexts[] = {
    {"_SelectSaveFilename", kSelectSaveFileName},
    {"_BackUpSaveFilename", "BackUpSaveData.svd"},
    {"_QuickSaveFilename", "QuickSaveData.svd"},
    {"SelfFilePath", ""},
    {"SelfFileName", ""},
};

// A game variable of one dimension; false when the name is already declared.
bool Declare(TValue& game, std::string_view name, ElementKind kind, int32_t count) {
  // The class name follows the element kind, and only object variables pass true for the object
  // flag. Every variable gets full permissions and extents of count by 1 by 1 by 1.
  const std::string_view className = kind == ElementKind::Integer ? "int" : kind == ElementKind::Text ? "str" : "obj";
  return game.Declare(name, className, kind == ElementKind::Object, kAllPermissions, static_cast<int>(kind), 0,
                      TExtents{count, 1, 1, 1});
}

void EnsureObject(TVelScript& script, std::string_view kindWord, const std::string& name) {
  TVelObjectManager& objects = script.Objects();
  // An existing object of that name is kept. Nothing is created when no factory is installed or
  // when the factory returns null.
  if (objects.Find(name) || !script.Commands().CreateObjectByKind) return;
  if (auto object = script.Commands().CreateObjectByKind(script, kindWord, name)) objects.Add(std::move(object));
}

void DeclareSystemObject(TVelScript& script, TValue& game, const TSystemObject& entry) {
  // A single object still needs one element, hence the minimum of 1.
  Declare(game, entry.variable, ElementKind::Object, std::max(entry.count, 1));
  if (entry.count == 0) {
    const std::string name(entry.variable);
    EnsureObject(script, entry.kindWord, name);
    game.SetObj(entry.variable, 0, true, name);
    return;
  }
  for (int32_t i = 0; i < entry.count; ++i) {
    // Elements are named variable, comma, index: "snd" with N channels yields "snd,0" to
    // "snd,N-1", each stored at its own index.
    const std::string name = std::string(entry.variable) + "," + std::to_string(i);
    EnsureObject(script, entry.kindWord, name);
    game.SetObj(entry.variable, 0, true, name, TElementIndex{i, 0, 0, 0});
  }
}

} // namespace

void InitSystemVariables(TVelScript& script) {
  TValue& game = script.Calculation().GetGameSpace();
  // Repeated calls ignore Declare's false result for names already declared; the assignments that
  // follow still run.
  Declare(game, "ResultInt", ElementKind::Integer, kResultSlots);
  Declare(game, "ResultStr", ElementKind::Text, kResultSlots);
  Declare(game, "ResultObj", ElementKind::Object, kResultSlots);
  Declare(game, "ResultStopInt", ElementKind::Integer, 1);
  Declare(game, "ResultClkInt", ElementKind::Integer, 1);
  Declare(game, "ResultBtn", ElementKind::Object, 1);
  Declare(game, "ResultBtnInt", ElementKind::Integer, 4);
  Declare(game, "ResultBtnStr", ElementKind::Text, 4);
  for (const TSystemObject& entry : kSystemObjects) DeclareSystemObject(script, game, entry);
  // Declared once; every call (a reset too) sets them again.
  for (const std::string_view none : {"NULL", "NIL"}) {
    Declare(game, none, ElementKind::Object, 1);
    // NULL and NIL hold an empty object name.
    game.SetObj(none, 0, true, {});
  }
  for (const TTextVariable& text : kTexts) {
    Declare(game, text.name, ElementKind::Text, 1);
    game.SetStr(text.name, 0, true, std::string(text.value));
  }
  // The _st constants match the sound kinds 0, 1 and 2 that the sound header gives BGM, voice and
  // SE.
  for (const TIntConstant& constant : kConstants) {
    Declare(game, constant.name, ElementKind::Integer, 1);
    game.SetInt(constant.name, 0, true, constant.value);
  }
}

} // namespace vel
