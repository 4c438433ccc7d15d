/*
 * Connects the save/load screen to the engine. Open takes a snapshot of the game scene and starts
 * the screen in save or load mode with the matching layout. Update feeds it the player's input,
 * and Draw renders it through the game graphic's draw list. The screen calls back through the
 * private TFileSelectHost methods for headers, thumbnails, deletion, swapping and the quick save
 * and quick load names, and each of these forwards to the save folder functions.
 */
#include "shell/engine_file_select.h"

#include "base/system_data.h"
#include "devices/input_state.h"
#include "imaging/draw/draw_list.h"
#include "script/interpreter/vel_script.h"
#include "script/saves/save_data.h"
#include "script/saves/save_folder.h"
#include "script/saves/thumbnail_image.h"
#include "shell/engine_graphic.h"
#include "shell/quick_load_form.h"
#include "shell/quick_save.h"
#include "shell/screen_input.h"

#include <limits>

namespace vel {

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000;

} // namespace

// screen_ is the last member, so game_, graphic_ and input_ are already set when screen_ receives
// *this as its host.
TEngineFileSelectScreen::TEngineFileSelectScreen(TVelScript& game, TEngineGraphic& graphic, TInput& input,
                                                 TImageOwner owner)
    : game_(game), graphic_(graphic), input_(input), screen_(*this, owner) {}

void TEngineFileSelectScreen::Open(int32_t form) {
  // The snapshot shows the game, not the menu it may have been opened from.
  RedrawGameScene(game_, graphic_);
  // Any form other than kLoadForm opens the save screen.
  const ScriptStateText layout = form == kLoadForm ? ScriptStateText::LoadLayout : ScriptStateText::SaveLayout;
  screen_.Open(form == kLoadForm ? TVelFileselect::kLoad : TVelFileselect::kSave, game_.State().Text(layout),
               graphic_.Graphic().GetDisplayBuffer());
}

void TEngineFileSelectScreen::Close() {
  screen_.Close();
  ForgetScreenDrawing(graphic_);
}

int32_t TEngineFileSelectScreen::Update(int32_t elapsedMs) {
  TScreenInput input = ReadScreenInput(input_);
  // The game's hot keys for the save and load screens leave them too.
  int32_t parameter = 0;
  // Only the action is used; the key's parameter is discarded.
  const SystemAction key = game_.GetKeyAction(parameter);
  input.Cancel = input.Cancel || key == SystemAction::Load || key == SystemAction::Save;
  return screen_.Update(elapsedMs, input);
}

void TEngineFileSelectScreen::Draw() {
  TARGB8888CellDraw& target = graphic_.Graphic().DrawList();
  target.ResetFrame();
  screen_.Draw(target);
  target.Render(kOpaqueBlack, false, std::numeric_limits<int32_t>::max());
}

std::optional<TSaveSlotHeader> TEngineFileSelectScreen::ReadHeader(const std::string& file) {
  return ReadSaveSlotHeader(file);
}

bool TEngineFileSelectScreen::LoadThumbnail(const std::string& file, TARGB8888& image) {
  // Existence is checked before the save reader is built, so a missing file returns false without
  // any read.
  if (!SaveFileExists(file)) return false;
  TVelSaveData save(SystemConfig.CodeKey);
  // Returns false for an unreadable file, a save with no thumbnail, or an empty thumbnail; in each
  // case image is left unchanged.
  if (!save.LoadFromFile(SaveFilePath(file), true, false) || !save.Thumbnail() || save.Thumbnail()->Empty())
    return false;
  AssignThumbnail(image, *save.Thumbnail());
  return true;
}

bool TEngineFileSelectScreen::FileExists(const std::string& file) { return SaveFileExists(file); }

bool TEngineFileSelectScreen::DeleteFile(const std::string& file) { return DeleteSaveFile(file); }

void TEngineFileSelectScreen::SwapFiles(const std::string& first, const std::string& second) {
  SwapSaveFiles(first, second);
}

std::string TEngineFileSelectScreen::QuickSaveName() { return GetQuickSaveFileName(); }

std::string TEngineFileSelectScreen::QuickLoadChoice() { return RunQuickLoadForm(); }

} // namespace vel
