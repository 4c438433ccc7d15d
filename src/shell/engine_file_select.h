#pragma once
#include "objects/screens/vel_fileselect.h"
#include "shell/engine_screens.h"

namespace vel {

class TEngineGraphic;
class TInput;
class TVelScript;

// The save/load screen in the engine: the save folder's files, the quick
// slots and the quick load list, the player's input from the input state, and
// drawing through the game graphic's draw list over a snapshot of its display.
class TEngineFileSelectScreen final : public TEngineFileSelect, private TFileSelectHost {
public:
  TEngineFileSelectScreen(TVelScript& game, TEngineGraphic& graphic, TInput& input, TImageOwner owner);

  void Open(int32_t form) override;
  void Close() override;
  int32_t Update(int32_t elapsedMs) override;
  void Draw() override;
  std::string ChosenFile() const override { return screen_.ChosenFile(); }
  int32_t ChosenOperation() const override { return screen_.ChosenOperation(); }
  std::string ContinueLabel() const override { return screen_.ContinueLabel(); }

  TVelFileselect& Screen() { return screen_; }

private:
  std::optional<TSaveSlotHeader> ReadHeader(const std::string& file) override;
  bool LoadThumbnail(const std::string& file, TARGB8888& image) override;
  bool FileExists(const std::string& file) override;
  bool DeleteFile(const std::string& file) override;
  void SwapFiles(const std::string& first, const std::string& second) override;
  std::string QuickSaveName() override;
  std::string QuickLoadChoice() override;

  TVelScript& game_;
  TEngineGraphic& graphic_;
  TInput& input_;
  TVelFileselect screen_;
};

} // namespace vel
