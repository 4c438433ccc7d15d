/*
 * Hosts the system menu for the engine. Open starts the menu over the current display with the
 * game's menu layout. Update passes the player's input, treating the menu hot key as a cancel, and
 * Draw renders the menu each frame. The menu in turn asks this class, through the private
 * TMenuHost methods, for the game's lock bits, which skip and scene modes are allowed, whether
 * quick and selection saves exist, and the game's variables. Labels it picks go to the runLabel
 * callback.
 */
#include "shell/engine_menu.h"

#include "base/system_data.h"
#include "devices/input_state.h"
#include "imaging/draw/draw_list.h"
#include "script/expression/variable_store.h"
#include "script/interpreter/vel_script.h"
#include "script/saves/save_folder.h"
#include "shell/engine_graphic.h"
#include "shell/screen_input.h"

#include <limits>
#include <string>

namespace vel {

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000;

} // namespace

TEngineMenuScreen::TEngineMenuScreen(TVelScript& game, TEngineGraphic& graphic, TInput& input, TImageOwner owner,
                                     std::function<void(const std::string&)> runLabel)
    : game_(game), graphic_(graphic), input_(input), runLabel_(std::move(runLabel)), menu_(*this, owner) {}

void TEngineMenuScreen::Open() {
  // Only the draw list is reset here. Unlike the backlog and save screens, the display buffer is
  // used as it stands, with no scene redraw.
  graphic_.Graphic().DrawList().Reset();
  menu_.Open(game_.State().Text(ScriptStateText::MenuLayout), graphic_.Graphic().GetDisplayBuffer());
}

void TEngineMenuScreen::Close() {
  menu_.Close();
  ForgetScreenDrawing(graphic_);
}

int32_t TEngineMenuScreen::Update(int32_t elapsedMs) {
  TScreenInput input = ReadScreenInput(input_);
  // Either the screen's own cancel or the menu hot key closes the menu.
  input.Cancel = input.Cancel || MenuKeyPressed();
  return menu_.Update(elapsedMs, input);
}

bool TEngineMenuScreen::MenuKeyPressed() const {
  // The hot key that opens the menu closes it again.
  const std::optional<THotKeyHit> hit = game_.SystemKeys().Poll();
  // A poll with no hit, or a hit for some other action, gives false.
  return hit && SystemActionFromWord(hit->action) == SystemAction::Menu;
}

void TEngineMenuScreen::Draw() {
  TARGB8888CellDraw& target = graphic_.Graphic().DrawList();
  target.ResetFrame();
  menu_.Draw(target);
  target.Render(kOpaqueBlack, false, std::numeric_limits<int32_t>::max());
}

bool TEngineMenuScreen::LockSet(MenuLock lock) const {
  // Each lock is one bit of the game's lock word.
  switch (lock) {
  case MenuLock::Load: return (game_.LockWord() & kLockLoad) != 0;
  case MenuLock::Save: return (game_.LockWord() & kLockSave) != 0;
  case MenuLock::Log: return (game_.LockWord() & kLockLog) != 0;
  case MenuLock::View: return (game_.LockWord() & kLockView) != 0;
  case MenuLock::Screen: return (game_.LockWord() & kLockScreen) != 0;
  case MenuLock::Config: return (game_.LockWord() & kLockConfig) != 0;
  case MenuLock::Reset: return (game_.LockWord() & kLockReset) != 0;
  }
  // Any value outside the listed locks counts as locked.
  return true;
}

bool TEngineMenuScreen::CanSkip() const { return game_.CanSkip(); }
bool TEngineMenuScreen::CanAuto() const { return game_.CanAuto(); }
bool TEngineMenuScreen::CanReadSkip() const { return game_.CanReadSkip(); }
bool TEngineMenuScreen::CanSceneReturn() const { return game_.CanSceneReturn(); }
// Scene skip maps to the game's jump check.
bool TEngineMenuScreen::CanSceneSkip() const { return game_.CanJump(); }

bool TEngineMenuScreen::AnyQuickSave() const {
  // Checks slots 0 to QuickSaveCount - 1. A count of 3 looks for QuickSaveData0.svd through
  // QuickSaveData2.svd, and a count of 0 or less finds none.
  for (int32_t slot = 0; slot < SystemConfig.QuickSaveCount; ++slot)
    if (SaveFileExists("QuickSaveData" + std::to_string(slot) + ".svd")) return true;
  return false;
}

bool TEngineMenuScreen::SelectSaveExists() const { return SaveFileExists(kSelectSaveFileName); }

std::optional<int32_t> TEngineMenuScreen::IntVariable(std::string_view name) const {
  TValue& space = game_.Calculation().GetGameSpace();
  // An unknown name gives no value.
  const int index = space.IndexOf(name, 0);
  if (index < 0) return std::nullopt;
  // Reads the first element, with every index zero.
  const TReturnValue value = space.GetValue(index, TElementIndex{0, 0, 0, 0}, true);
  // Any kind other than integer gives no value.
  if (value.kind != ValueKind::Integer) return std::nullopt;
  return value.integer;
}

void TEngineMenuScreen::SetIntVariable(std::string_view name, int32_t value) { game_.SetIntVariable(name, 0, value); }

void TEngineMenuScreen::RunLabel(std::string_view label) {
  // The view is copied into a string because the callback takes a std::string. With no callback
  // set, the label is ignored.
  if (runLabel_) runLabel_(std::string(label));
}

} // namespace vel
