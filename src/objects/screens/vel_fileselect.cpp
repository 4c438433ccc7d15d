/*
 * Runs the save and load screen over a host that owns the save files. Open reads the layout,
 * rebuilding the parts through Build only when a read happened, then takes the snapshot, finds the
 * newest save and shows the current page. Update passes input to the parts, and Activate turns a
 * clicked button's parsed action into selection or page changes, deletes, swaps or a choice. Each
 * change ends in ShowPage, which relocks buttons and refreshes slot texts and thumbnails from
 * selected_ and page_. A choice or a cancel only records result_ and starts the end pause, and
 * Update returns the result once that pause is over.
 */
#include "objects/screens/vel_fileselect.h"

#include "base/data_access.h"
#include "base/message_dialog.h"
#include "base/message_table.h"
#include "base/sjis_text.h"
#include "imaging/draw/blend_kernels.h"
#include "imaging/draw/draw_list.h"

#include <algorithm>
#include <charconv>

namespace vel {

namespace {

constexpr std::string_view kSaveLayout = "System\\FileSelect\\SaveLayout.dat";
constexpr std::string_view kLoadLayout = "System\\FileSelect\\LoadLayout.dat";
constexpr std::string_view kFolder = "System\\FileSelect\\";
constexpr std::string_view kNoDataFolder = "system\\fileselect\\";
// Action texts are cut to this many bytes before matching.
constexpr size_t kMaxActionLength = 63;
// Added to a data button's Z, so the new-save marker is placed at a higher Z than the button it
// marks.
constexpr int32_t kNewMarkerRaise = 100;
// Motion names for ShowPage: kEnable when the screen opens, kContinue on each later refresh.
constexpr std::string_view kEnable = "*Enable";
constexpr std::string_view kContinue = "*Continue";

// The number after a word: 0 to 15 exactly, else none.
std::optional<int32_t> IndexAfter(std::string_view text, std::string_view word) {
  // "data" alone gives none; "data3" gives 3, while "data16", "data-1" and "data3x" give none.
  if (!text.starts_with(word) || text.size() == word.size()) return std::nullopt;
  const std::string_view digits = text.substr(word.size());
  int32_t value = 0;
  // The whole digit run must parse, so a partial parse leaves end short of the text's end and is
  // rejected.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (error != std::errc() || end != digits.data() + digits.size() || value < 0 || value > 15) return std::nullopt;
  return value;
}

} // namespace

TVelFileselect::TVelFileselect(TFileSelectHost& host, TImageOwner owner) : host_(host), owner_(owner) {}

// Slot 5 gives "SaveData5.svd", with no zero padding.
std::string TVelFileselect::SlotFile(int32_t slot) { return "SaveData" + std::to_string(slot) + ".svd"; }

TVelFileselect::TPart TVelFileselect::ParseAction(std::string_view text) {
  // Lowercased, so "Data3" or "OPEN" match; a word must match the whole text, so "openx" matches
  // nothing.
  const std::string lower = SJISLowerCase(text.substr(0, kMaxActionLength));
  if (const auto index = IndexAfter(lower, "data")) return {Kind::Data, *index};
  if (const auto index = IndexAfter(lower, "page")) return {Kind::Page, *index};
  static constexpr std::pair<std::string_view, Kind> kWords[] = {
      {"open", Kind::Open},          {"delete", Kind::Delete}, {"select", Kind::Select},
      {"selectcancel", Kind::SelectCancel}, {"cancel", Kind::Cancel}, {"quicksave", Kind::QuickSave},
      {"quickload", Kind::QuickLoad},
  };
  // Exact equality, so "selectcancel" is never taken for "select", whatever the table order.
  for (const auto& [word, kind] : kWords)
    if (lower == word) return {kind, 0};
  // Unknown text gives Kind::None, which ShowPage and Activate leave alone.
  return {};
}

void TVelFileselect::Build() {
  // Old parts are dropped so the parts always match the layout just read.
  buttons_.clear();
  images_.clear();
  layoutMode_ = LayoutInt("mode", 0);
  // A missing or 0 count becomes 1 and anything above 16 becomes 16, so slots run from 0 to 16 ×
  // pageDataCount_ − 1.
  pageDataCount_ = std::clamp(LayoutInt("PageDataCount", 0), 1, kMaxPageDataCount);
  // Read as a signed integer and kept as its unsigned bits; 0 means no blend in TakeSnapshot.
  blendColor_ = static_cast<uint32_t>(LayoutInt("BlendColor", 0));
  beginMuteTime_ = LayoutInt("BeginMuteTime", 0);
  clickMuteTime_ = LayoutInt("ClickMuteTime", 0);
  endMuteTime_ = LayoutInt("EndMuteTime", 0);
  // The exists and select patterns serve slots that hold a save, the empty ones slots that do not;
  // SlotText picks among the four.
  existsText_ = LayoutValue("FileExistsText");
  selectText_ = LayoutValue("FileSelectText");
  emptyExistsText_ = LayoutValue("FileEmptyExistsText");
  emptySelectText_ = LayoutValue("FileEmptySelectText");

  noData_.Clear();
  const std::string noData = LayoutValue("NoData");
  if (!noData.empty()) {
    const std::string name = std::string(kNoDataFolder) + noData;
    if (auto stream = OpenDataStreamLogged(name)) noData_.LoadFromStream(stream.get(), name);
  }

  // Counts are clamped to 0 to 256, so a negative count makes no parts.
  const int32_t buttonCount = std::clamp(LayoutInt("ButtonCount", 0), 0, kMaxParts);
  const int32_t imageCount = std::clamp(LayoutInt("ImageCount", 0), 0, kMaxParts);
  for (int32_t i = 0; i < buttonCount; ++i) {
    const std::string prefix = "btn[" + std::to_string(i) + "]";
    // The action is parsed once here; ShowPage and Activate switch on the result.
    TButtonPart part{std::make_unique<TButtonLib>(owner_), ParseAction(LayoutValue(prefix + ".Action")), {}};
    PlacePart(*part.Button, kFolder, prefix);
    // The text area within the button: left, top, right and bottom, as \ts takes it.
    int32_t text[4];
    LayoutInts(prefix + ".TextSize", text, 4);
    part.Button->SetTextRect(text[0], text[1], text[2], text[3]);
    buttons_.push_back(std::move(part));
  }
  for (int32_t i = 0; i < imageCount; ++i) {
    const std::string prefix = "img[" + std::to_string(i) + "]";
    TImagePart part;
    part.Image = std::make_unique<TImageLib>(owner_);
    part.Action = ParseAction(LayoutValue(prefix + ".Action"));
    PlacePart(*part.Image, kFolder, prefix);
    images_.push_back(std::move(part));
  }
  // Always created, even without a marker file, because ShowPage uses it without a check.
  newMarker_ = std::make_unique<TImageLib>(owner_);
  const std::string marker = LayoutValue("newimg.filename");
  if (!marker.empty()) newMarker_->LoadFile(std::string(kFolder) + marker);
  // Stays hidden until ShowPage finds the newest save's data button on the shown page.
  newMarker_->Hide();
}

void TVelFileselect::Open(int32_t mode, std::string_view scriptLayout, const TARGB8888& display) {
  // Any mode other than kLoad is taken as kSave.
  mode_ = mode == kLoad ? kLoad : kSave;
  // After Close this always rebuilds, since Close freed the parts and forgot the layout name.
  if (ReadLayout(scriptLayout, mode_ == kLoad ? kLoadLayout : kSaveLayout)) Build();
  // Comes after Build so it uses the BlendColor of the layout just read.
  TakeSnapshot(display, blendColor_);
  open_ = true;
  // Per-visit state is reset here; page_ is not, so the screen reopens on the page shown last.
  result_ = 0;
  chosen_.clear();
  continueLabel_.clear();
  selected_.clear();
  selectedSlot_ = -1;
  // Must come before ShowPage, which places the marker from newest_.
  FindNewest();
  ShowPage(kEnable);
  // Input is ignored for this many milliseconds; Update still animates the parts meanwhile.
  mute_.Set(beginMuteTime_);
}

std::string TVelFileselect::SlotText(int32_t slot, bool selectButton) const {
  // The header picks the pattern and the fill: with a save, "%%%no" and then the header fields;
  // without one, only the slot number, so an empty slot 7 with "No.%%%no" gives "No.7".
  const auto header = host_.ReadHeader(SlotFile(slot));
  const std::string& pattern =
      header ? (selectButton ? selectText_ : existsText_) : (selectButton ? emptySelectText_ : emptyExistsText_);
  const std::string text = ReplaceIgnoringCase(pattern, "%%%no", std::to_string(slot));
  return header ? FormatSaveSlotText(text, &*header) : text;
}

void TVelFileselect::FindNewest() {
  newest_.clear();
  double newestDate = 0;
  // Scans every slot on all 16 pages, not just the shown one. The first header found is always
  // taken, and with >= a later slot of equal date replaces it.
  for (int32_t slot = 0; slot < kPageCount * pageDataCount_; ++slot) {
    const std::string file = SlotFile(slot);
    const auto header = host_.ReadHeader(file);
    if (header && (newest_.empty() || header->Date >= newestDate)) {
      newest_ = file;
      newestDate = header->Date;
    }
  }
}

void TVelFileselect::ShowPage(std::string_view motion) {
  if (!open_) return;
  const bool selected = !selected_.empty();
  // Checked once per refresh; the open and delete buttons depend on it.
  const bool selectedExists = selected && host_.FileExists(selected_);
  newMarker_->Hide();
  // Unlocking also restarts the caller's motion; locked buttons get none.
  const auto unlock = [motion](TButtonLib& button) {
    button.SetLock(false);
    button.SetMotionByName(motion, true);
  };
  for (TButtonPart& part : buttons_) {
    TButtonLib& button = *part.Button;
    // Every button appears first; the select case may hide its button again.
    button.Appear();
    switch (part.Action.What) {
    case Kind::Page:
      // Locked when it names the page already shown.
      if (part.Action.Index == page_) {
        button.SetLock(true);
      } else {
        unlock(button);
      }
      break;
    case Kind::Data: {
      // Data buttons beyond this layout's slots per page stay locked and get no text.
      if (part.Action.Index >= pageDataCount_) {
        button.SetLock(true);
        break;
      }
      // Page 2 with 6 slots per page and index 4 gives slot 16, "SaveData16.svd".
      const int32_t slot = page_ * pageDataCount_ + part.Action.Index;
      const std::string file = SlotFile(slot);
      button.SetLock(false);
      // Checked only on the selected slot's button; Activate opens when a checked button is
      // clicked.
      button.SetCheck(selected && file == selected_);
      SetButtonText(part, SlotText(slot, false));
      // If several data buttons show the newest file, the marker ends on the last of them.
      if (!newest_.empty() && SJISSameText(file, newest_)) {
        newMarker_->MoveTo(button.X(), button.Y(), button.Z() + kNewMarkerRaise, 0);
        newMarker_->Show();
      }
      break;
    }
    case Kind::Open:
      // Saving needs only a selection; loading also needs the selected file to exist.
      if (!selected || (mode_ == kLoad && !selectedExists)) {
        button.SetLock(true);
      } else {
        unlock(button);
      }
      break;
    case Kind::Delete:
      if (!selectedExists) {
        button.SetLock(true);
      } else {
        unlock(button);
      }
      break;
    case Kind::SelectCancel:
      if (!selected) {
        button.SetLock(true);
      } else {
        unlock(button);
      }
      break;
    case Kind::Cancel:
    case Kind::QuickSave:
    case Kind::QuickLoad:
      // These buttons are always usable, with any check mark cleared.
      button.SetCheck(false);
      unlock(button);
      break;
    case Kind::Select:
      // Uses the select patterns and the selected slot number, which may lie on another page.
      if (selected) {
        SetButtonText(part, SlotText(selectedSlot_, true));
      } else {
        button.Hide();
      }
      break;
    case Kind::None: break;
    }
  }
  for (TImagePart& part : images_) {
    part.Image->Appear();
    // Recomputed on every refresh; Draw and ImagePicture show the picture only when it is true.
    part.Shown = false;
    std::string file;
    if (part.Action.What == Kind::Data && part.Action.Index < pageDataCount_) {
      file = SlotFile(page_ * pageDataCount_ + part.Action.Index);
    } else if (part.Action.What == Kind::Select) {
      // Hidden without a selection, then skipped below because selected_ is empty.
      if (!selected) part.Image->Hide();
      file = selected_;
    } else {
      continue;
    }
    if (file.empty()) continue;
    // The thumbnail is tried first, then the NoData picture if the layout gave one; with neither
    // the part stays unshown.
    if (host_.LoadThumbnail(file, *part.Picture)) {
      part.Shown = true;
    } else if (!noData_.Empty()) {
      part.Picture->Assign(&noData_);
      part.Shown = true;
    }
  }
}

void TVelFileselect::SetButtonText(TButtonPart& part, std::string text) {
  part.Button->Clear();
  part.Button->SetText(text);
  // Kept so ButtonText can report the text last set.
  part.Text = std::move(text);
}

const TARGB8888* TVelFileselect::ImagePicture(int32_t index) const {
  // No bounds check: index must be below the number of images.
  const TImagePart& part = images_[static_cast<size_t>(index)];
  return part.Shown ? part.Picture.get() : nullptr;
}

void TVelFileselect::SelectSlot(int32_t index) {
  // The slot number is kept for the select button's text, the file name for every other use.
  selectedSlot_ = page_ * pageDataCount_ + index;
  selected_ = SlotFile(selectedSlot_);
  ShowPage(kContinue);
}

void TVelFileselect::DropSelection() {
  selected_.clear();
  selectedSlot_ = -1;
  ShowPage(kContinue);
}

void TVelFileselect::Message(std::string_view key) { ShowMessageDialog("", MessageText(key), MessageText("OK")); }

// Only records the choice; Update hands result 1 to the engine after the end pause.
void TVelFileselect::Choose(std::string file, int32_t operation, std::string label) {
  chosen_ = std::move(file);
  chosenOperation_ = operation;
  continueLabel_ = std::move(label);
  Leave(1);
}

void TVelFileselect::Leave(int32_t result) {
  result_ = result;
  // Update takes no input during this pause and returns result_ on the first update once it has
  // ended.
  mute_.Set(endMuteTime_);
}

void TVelFileselect::OpenSelected() {
  // Each path that does not choose drops the selection, so the player starts again.
  if (selected_.empty()) {
    Message("NOSELECT_Text");
    DropSelection();
    return;
  }
  const bool exists = host_.FileExists(selected_);
  if (mode_ == kLoad) {
    if (exists) {
      Choose(selected_, kLoad, "*OnLoad");
      return;
    }
    Message("NOFILEOPEN_Text");
    DropSelection();
    return;
  }
  // Saving over an existing file asks first; any answer other than 1 drops the selection and saves
  // nothing.
  if (exists &&
      AskYesNo("", MessageText("OVERSAVE_Text"), MessageText("OVERSAVE_Yes"), MessageText("OVERSAVE_No")) != 1) {
    DropSelection();
    return;
  }
  Choose(selected_, kSave, "*OnSave");
}

void TVelFileselect::DeleteSelected() {
  if (selected_.empty()) {
    Message("NOSELECT_Text");
  } else if (!host_.FileExists(selected_)) {
    Message("NOFILEDELETE_Text");
  } else if (AskYesNo("", MessageText("DELETE_Text"), MessageText("DELETE_Yes"), MessageText("DELETE_No")) == 1) {
    if (!host_.DeleteFile(selected_))
      ShowMessageDialog("%%%app", MessageText("DeleteSaveFileError"), MessageText("OK"));
    // Runs whether or not the delete succeeded, since it rereads every header.
    FindNewest();
  }
  // Every path ends with the selection dropped and the page refreshed.
  DropSelection();
}

void TVelFileselect::Activate(TButtonPart& part) {
  switch (part.Action.What) {
  case Kind::Data: {
    if (part.Action.Index >= pageDataCount_) return;
    // With no selection, a click only selects the slot.
    if (selected_.empty()) {
      SelectSlot(part.Action.Index);
      return;
    }
    const std::string target = SlotFile(page_ * pageDataCount_ + part.Action.Index);
    // Clicking the selected slot again opens it, saving or loading by mode.
    if (part.Button->Checked() || target == selected_) {
      OpenSelected();
    } else if (layoutMode_ == 0) {
      host_.SwapFiles(selected_, target);
      FindNewest();
      DropSelection();
    } else {
      SelectSlot(part.Action.Index);
    }
    return;
  }
  case Kind::Page:
    page_ = part.Action.Index;
    // Mode 0 keeps the selection across pages, so a slot on one page can be swapped with one on
    // another; other modes drop it.
    if (layoutMode_ == 0) {
      ShowPage(kContinue);
    } else {
      DropSelection();
    }
    return;
  case Kind::Cancel: Leave(-1); return;
  case Kind::SelectCancel: DropSelection(); return;
  case Kind::Open: OpenSelected(); return;
  case Kind::Delete: DeleteSelected(); return;
  case Kind::QuickSave: Choose(host_.QuickSaveName(), kSave, "*OnQuickSave"); return;
  case Kind::QuickLoad: {
    std::string file = host_.QuickLoadChoice();
    // With no quick slot picked, the screen stays open.
    if (!file.empty()) Choose(std::move(file), kLoad, "*OnQuickLoad");
    return;
  }
  case Kind::Select:
  case Kind::None: return;
  }
}

int32_t TVelFileselect::Update(int32_t elapsedMs, const TScreenInput& input) {
  if (!open_) return 0;
  // Input is handled only once the pause is over, and a pending result is returned before any
  // input is looked at.
  if (mute_.Update(elapsedMs)) {
    if (result_ != 0) return result_;
    if (input.Moved) {
      // Each part gets the move, with kLeftButton as its button value.
      for (TButtonPart& part : buttons_) part.Button->MouseMove(TScreenInput::kLeftButton, input.X, input.Y);
      for (TImagePart& part : images_) part.Image->MouseMove(TScreenInput::kLeftButton, input.X, input.Y);
    }
    if (input.Button == TScreenInput::kLeftButton) {
      for (TButtonPart& part : buttons_) {
        // Only the first button that takes the click acts. The click pause is set before Activate,
        // so a Leave inside it replaces it with the end pause.
        if (part.Button->Click(input.Button, input.X, input.Y)) {
          mute_.Set(clickMuteTime_);
          Activate(part);
          break;
        }
      }
    } else if (input.Button == TScreenInput::kRightButton || input.Cancel) {
      // A selection is dropped first; without one the screen is left.
      if (selected_.empty()) {
        Leave(-1);
      } else {
        DropSelection();
      }
    }
  }
  // Runs whatever the pause state, so parts keep animating during pauses and after a result.
  for (TButtonPart& part : buttons_) part.Button->Update(0, elapsedMs);
  for (TImagePart& part : images_) part.Image->Update(0, elapsedMs);
  if (newMarker_) newMarker_->Update(0, elapsedMs);
  return 0;
}

void TVelFileselect::Draw(TARGB8888CellDraw& target) {
  // Queue order: snapshot, then each image with its thumbnail at the image's place and Z, then the
  // buttons, then the marker.
  DrawSnapshot(target);
  for (TImagePart& part : images_) {
    part.Image->Draw(&target, -1, 0, 0);
    const TARGB8888& picture = *part.Picture;
    // Drawn only while shown and while its image is visible, so a hidden select image hides its
    // picture too.
    if (part.Shown && part.Image->Visible() && !picture.Empty())
      target.AddDraw(part.Image->X(), part.Image->Y(), 0, 0, picture.GetWidth(), picture.GetHeight(), part.Image->Z(),
                     0, &picture, 0, 255, 0, 0xFFFFFF, bmCopy);
  }
  for (TButtonPart& part : buttons_) part.Button->Draw(&target, -1, 0, 0);
  if (newMarker_) newMarker_->Draw(&target, -1, 0, 0);
}

void TVelFileselect::Close() {
  // Parts are freed and the layout forgotten, so the next Open builds everything again; page_ is
  // kept.
  buttons_.clear();
  images_.clear();
  newMarker_.reset();
  snapshot_.Clear();
  ForgetLayout();
  open_ = false;
  result_ = 0;
  selected_.clear();
  selectedSlot_ = -1;
}

} // namespace vel
