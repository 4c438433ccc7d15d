#pragma once
#include "objects/controls/button_lib.h"
#include "objects/image_lib.h"
#include "objects/screens/screen_base.h"
#include "objects/screens/vel_fileselect_text.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vel {

// What the save/load screen asks of the engine: the save files (bare names in
// the save folder) and the quick slots.
class TFileSelectHost {
public:
  virtual ~TFileSelectHost() = default;
  // None when the file is missing or does not read.
  virtual std::optional<TSaveSlotHeader> ReadHeader(const std::string& file) = 0;
  // The save's thumbnail into the image; false when there is none.
  virtual bool LoadThumbnail(const std::string& file, TARGB8888& image) = 0;
  virtual bool FileExists(const std::string& file) = 0;
  virtual bool DeleteFile(const std::string& file) = 0;
  // Swaps two save files on the disk, reporting its own failures.
  virtual void SwapFiles(const std::string& first, const std::string& second) = 0;
  // The quick slot a quick save writes; empty when none qualifies.
  virtual std::string QuickSaveName() = 0;
  // The quick slot the player chose in the quick load list; empty when none.
  virtual std::string QuickLoadChoice() = 0;
};

// The save and load screen: pages of save slots with texts and thumbnails
// over a snapshot of the game, built from "System\FileSelect\SaveLayout.dat"
// or "LoadLayout.dat" (or the script's layout file). The player selects a
// slot, opens (saves or loads), deletes or swaps it, or quick saves or quick
// loads; the chosen file, its operation and the continue label go to the
// engine.
class TVelFileselect final : public TScreenBase {
public:
  static constexpr int32_t kSave = 0;
  static constexpr int32_t kLoad = 1;
  static constexpr int32_t kMaxParts = 256;
  static constexpr int32_t kMaxPageDataCount = 16;
  static constexpr int32_t kPageCount = 16;

  explicit TVelFileselect(TFileSelectHost& host, TImageOwner owner = {});

  // mode: kSave or kLoad; scriptLayout: the script's layout file (empty: the screen's own).
  void Open(int32_t mode, std::string_view scriptLayout, const TARGB8888& display);
  // -1 cancelled, 1 chosen (once the end pause is over), 0 while open.
  int32_t Update(int32_t elapsedMs, const TScreenInput& input);
  void Draw(TARGB8888CellDraw& target);
  void Close();

  // After 1: the bare file name, kSave or kLoad, and the continue label.
  const std::string& ChosenFile() const { return chosen_; }
  int32_t ChosenOperation() const { return chosenOperation_; }
  const std::string& ContinueLabel() const { return continueLabel_; }

  int32_t Page() const { return page_; }
  int32_t PageDataCount() const { return pageDataCount_; }
  // The selected slot's file; empty when none.
  const std::string& Selection() const { return selected_; }
  // The newest save's file; empty when there is none.
  const std::string& NewestFile() const { return newest_; }
  bool NewMarkerShown() const { return newMarker_ && newMarker_->Visible(); }
  int32_t ButtonCount() const { return static_cast<int32_t>(buttons_.size()); }
  const TButtonLib& Button(int32_t index) const { return *buttons_[static_cast<size_t>(index)].Button; }
  // The slot text a data or select button shows.
  const std::string& ButtonText(int32_t index) const { return buttons_[static_cast<size_t>(index)].Text; }
  // The picture a data or select image shows; null when hidden.
  const TARGB8888* ImagePicture(int32_t index) const;

  // The file of a slot: "SaveData" + slot + ".svd".
  static std::string SlotFile(int32_t slot);

private:
  enum class Kind { None, Data, Page, Open, Delete, Select, SelectCancel, Cancel, QuickSave, QuickLoad };
  struct TPart {
    Kind What = Kind::None;
    int32_t Index = 0;
  };
  struct TButtonPart {
    std::unique_ptr<TButtonLib> Button;
    TPart Action;
    std::string Text;  // the slot text shown last
  };
  struct TImagePart {
    std::unique_ptr<TImageLib> Image;
    TPart Action;
    std::unique_ptr<TARGB8888> Picture = std::make_unique<TARGB8888>();
    bool Shown = false;
  };

  static TPart ParseAction(std::string_view text);
  void Build();
  void ShowPage(std::string_view motion);
  static void SetButtonText(TButtonPart& part, std::string text);
  std::string SlotText(int32_t slot, bool selectButton) const;
  void FindNewest();
  void SelectSlot(int32_t index);
  void DropSelection();
  void Activate(TButtonPart& part);
  void OpenSelected();
  void DeleteSelected();
  void Choose(std::string file, int32_t operation, std::string label);
  void Leave(int32_t result);
  void Message(std::string_view key);

  TFileSelectHost& host_;
  TImageOwner owner_;
  std::vector<TButtonPart> buttons_;
  std::vector<TImagePart> images_;
  std::unique_ptr<TImageLib> newMarker_;
  TARGB8888 noData_;
  int32_t layoutMode_ = 0;
  int32_t pageDataCount_ = 1;
  uint32_t blendColor_ = 0;
  int32_t beginMuteTime_ = 0;
  int32_t clickMuteTime_ = 0;
  int32_t endMuteTime_ = 0;
  std::string existsText_;
  std::string selectText_;
  std::string emptyExistsText_;
  std::string emptySelectText_;

  int32_t mode_ = kSave;
  int32_t page_ = 0;
  std::string selected_;
  int32_t selectedSlot_ = -1;
  int32_t result_ = 0;
  std::string chosen_;
  int32_t chosenOperation_ = kSave;
  std::string continueLabel_;
  std::string newest_;
};

} // namespace vel
