/*
 * Holds the start-up menu's state. Each box keeps an index into its fixed item list; Create fills
 * the indices from SystemConfig, and SetBox clamps every index. A chosen flag per box records
 * which boxes the player or a reset touched. ChooseBox and Reset change only indices and flags,
 * and StartGame later copies the flagged boxes back through WriteBox; the interlace box is the
 * exception and is written at once. Tick advances the banner animation into an offscreen image and
 * builds the report lazily, so Create must run first to set the image and the clock baseline.
 */
#include "shell/startup_menu.h"

#include "base/data_access.h"
#include "base/message_dialog.h"
#include "base/message_table.h"
#include "base/system_data.h"
#include "imaging/animation/animation_bmp.h"
#include "imaging/draw/interlace.h"
#include "platform/sjis.h"
#include "shell/system_report.h"

#include <algorithm>
#include <climits>

namespace vel {

namespace {

// One sound-buffer step: index i of the sound box means (i + 1) steps, so index 0 is 65536 bytes
// and index 2 is 196608 bytes.
constexpr int32_t kBufferStepBytes = 64 * 1024;

// Runs each item through Sjis and keeps the order; the lists are built once and then shared.
std::vector<std::string> SjisList(std::initializer_list<std::string_view> items) {
  std::vector<std::string> out;
  for (std::string_view item : items) out.push_back(Sjis(item));
  return out;
}

} // namespace

TStartupMenu::TStartupMenu() = default;
TStartupMenu::~TStartupMenu() = default;

const std::vector<std::string>& TStartupMenu::BoxItems(TBox box) {
  // The lists are indexed by the TBox value, so their order must match the enum. Each list's
  // length sets the range SetBox clamps to, for example 4 items for the frame-rate box.
  static const std::array<std::vector<std::string>, static_cast<size_t>(TBox::Count)> items{
      SjisList({"ウインドウモード", "フルスクリーン"}),
      SjisList({"ハイカラー", "フルカラー"}),
      SjisList({"20 FPS", "40 FPS", "60 FPS", "80 FPS"}),
      SjisList({"使用しない", "使用する"}),
      SjisList({"短い", "普通", "長い"}),
      SjisList({"使用しない", "使用する"}),
      SjisList({"使用しない（ムービースキップ）", "使用する"}),
      SjisList({"使用しない", "使用する"}),
      SjisList({"デフォルト", "システムメモリ"}),
  };
  return items[static_cast<size_t>(box)];
}

void TStartupMenu::SetBox(TBox box, int64_t index) {
  const auto last = static_cast<int64_t>(BoxItems(box).size()) - 1;
  // A stored value off the grid shows as the nearest item. FPSLimit 100 gives (100 - 20) / 20 = 4,
  // clamped to 3 (80 FPS), and any negative index becomes 0. The clamped index is written back
  // only if the box is chosen.
  boxes_[static_cast<size_t>(box)] = static_cast<int>(std::clamp<int64_t>(index, 0, last));
}

void TStartupMenu::Create(int64_t nowMs) {
  const TSystemData& c = SystemConfig;
  SetBox(TBox::ScreenMode, c.FullScreen);
  SetBox(TBox::ColorMode, c.ColorMode);
  // 20, 40, 60 and 80 FPS map to 0..3, and a value between steps truncates: 50 gives 30 / 20 = 1,
  // which is 40 FPS.
  SetBox(TBox::FPSLimit, (int64_t{c.FPSLimit} - 20) / 20);
  SetBox(TBox::Interlace, c.Interlace);
  // Bytes become 64 KiB steps above 64 KiB: 196608 gives 192 - 64 = 128, then 128 / 64 = 2.
  SetBox(TBox::SoundBuffer, (int64_t{c.StreamLength} / 1024 - 64) / 64);
  SetBox(TBox::GamePad, c.UseGamePad);
  SetBox(TBox::MovieDecoder, c.MovieDecoder);
  SetBox(TBox::CRCCheck, c.CRCCheck);
  SetBox(TBox::SurfaceMemory, c.SurfaceMemory);
  // No box is chosen yet, so a start without changes writes no setting back.
  chosen_.fill(false);
  activeTab_ = TabGraphic;
  // The reset buttons show only when the game data has this file; the stream is only tested, then
  // dropped at once.
  resetShown_ = OpenDataStreamLogged("System\\etc\\config.txt") != nullptr;

  // The banner draws into an opaque black BannerBuffer square, and only its top-left BannerSize
  // square is shown.
  bannerImage_.SetSize(BannerBuffer, BannerBuffer);
  bannerImage_.FillRect(0, 0, BannerBuffer, BannerBuffer, 0xFF000000);
  bannerDraw_.ResizeToImage(&bannerImage_);
  banner_.reset();
  // A missing or unloadable banner leaves banner_ empty, so Tick draws nothing and HasBanner
  // answers false.
  if (auto stream = OpenDataStreamLogged("System\\Startup\\Startup.b")) {
    auto animation = std::make_unique<TAnimationBmp>(nullptr, 0);
    if (animation->LoadFromStream(stream.get(), "System\\Startup\\Startup.b")) banner_ = std::move(animation);
  }
  started_ = false;
  // The first Tick measures its step from this time.
  lastBannerMs_ = nowMs;
}

bool TStartupMenu::TabShown(int tab) const {
  const TSystemData& c = SystemConfig;
  switch (tab) {
  case TabGraphic: return true;
  case TabSound: return c.ConfigSoundTab;
  case TabGamePad: return c.ConfigGamePadTab;
  case TabOption: return c.ConfigOptionTab;
  case TabInfo: return c.ConfigSpecTab;
  // Any other index, hidden or out of range, counts as not shown, so ShowTab ignores it.
  default: return false;
  }
}

bool TStartupMenu::BoxShown(TBox box) const {
  switch (box) {
  case TBox::MovieDecoder: return SystemConfig.ConfigMovie;
  case TBox::CRCCheck: return SystemConfig.ConfigCRC;
  case TBox::SurfaceMemory: return SystemConfig.ConfigSurfaceMemory;
  default: return true;
  }
}

void TStartupMenu::ShowTab(int tab) {
  // Hidden or unknown tabs leave activeTab_ unchanged, so it always names a shown tab.
  if (TabShown(tab)) activeTab_ = tab;
}

void TStartupMenu::ChooseBox(TBox box, int index) {
  SetBox(box, index);
  // Marking the box makes StartGame write it. Interlace is written now because Tick reads
  // SystemConfig.Interlace to render the banner.
  chosen_[static_cast<size_t>(box)] = true;
  if (box == TBox::Interlace) WriteBox(box);
}

// Inverts Create's mapping: FPS index 2 gives 2 * 20 + 20 = 60, and sound index 1 gives 2 * 65536
// = 131072 bytes.
void TStartupMenu::WriteBox(TBox box) {
  TSystemData& c = SystemConfig;
  const int index = BoxIndex(box);
  switch (box) {
  case TBox::ScreenMode: c.FullScreen = index; break;
  case TBox::ColorMode: c.ColorMode = index; break;
  case TBox::FPSLimit: c.FPSLimit = index * 20 + 20; break;
  case TBox::Interlace: c.Interlace = index; break;
  case TBox::SoundBuffer: c.StreamLength = (index + 1) * kBufferStepBytes; break;
  case TBox::GamePad: c.UseGamePad = index; break;
  case TBox::MovieDecoder: c.MovieDecoder = index; break;
  case TBox::CRCCheck: c.CRCCheck = index; break;
  case TBox::SurfaceMemory: c.SurfaceMemory = index; break;
  case TBox::Count: break;
  }
}

void TStartupMenu::Reset(TReset group) {
  // Only the answer 1 counts as yes; any other answer leaves every box as it was.
  if (AskYesNo("%%%app", MessageText("CONFIGRESET_Text"), MessageText("CONFIGRESET_Yes"),
               MessageText("CONFIGRESET_No")) != 1)
    return;
  // Defaults go through Create's formulas and are marked chosen, yet they reach SystemConfig only
  // at StartGame, even interlace. The gamepad box is in no group.
  const TSystemData& d = DefaultConfig;
  const auto take = [this](TBox box, int64_t index) {
    SetBox(box, index);
    chosen_[static_cast<size_t>(box)] = true;
  };
  switch (group) {
  case TReset::Graphic:
    take(TBox::ScreenMode, d.FullScreen);
    take(TBox::ColorMode, d.ColorMode);
    take(TBox::Interlace, d.Interlace);
    take(TBox::FPSLimit, (int64_t{d.FPSLimit} - 20) / 20);
    break;
  case TReset::Sound: take(TBox::SoundBuffer, (int64_t{d.StreamLength} / 1024 - 64) / 64); break;
  case TReset::Option:
    take(TBox::MovieDecoder, d.MovieDecoder);
    take(TBox::CRCCheck, d.CRCCheck);
    take(TBox::SurfaceMemory, d.SurfaceMemory);
    break;
  }
}

void TStartupMenu::StartGame() {
  // Only chosen boxes are written, in TBox order; the others keep their stored values even when
  // off the grid.
  for (size_t box = 0; box < chosen_.size(); ++box)
    if (chosen_[box]) WriteBox(static_cast<TBox>(box));
  started_ = true;
}

void TStartupMenu::PadSettings() {
  // Does nothing while OpenPadSettings is empty.
  if (OpenPadSettings) OpenPadSettings();
}

// Follows the frame-rate box, not SystemConfig, truncating: 20 FPS gives 50 ms, 60 gives 16, and
// 80 gives 12.
int TStartupMenu::TimerIntervalMs() const { return 1000 / (BoxIndex(TBox::FPSLimit) * 20 + 20); }

bool TStartupMenu::Tick(int64_t nowMs) {
  bool changed = false;
  if (banner_) {
    // A clock that went back gives a step of 0, and a long pause gives at most MaxBannerStepMs, so
    // the animation never jumps.
    const auto step = static_cast<int32_t>(std::clamp<int64_t>(nowMs - lastBannerMs_, 0, MaxBannerStepMs));
    lastBannerMs_ = nowMs;
    banner_->Advance(step);
    banner_->DrawTo(bannerDraw_, 0, 0, 0, 255);
    // Interlaced, each tick writes the other half of the rows.
    ToggleInterlacePhase();
    bannerDraw_.Render(0xFF000000, SystemConfig.Interlace == 1, INT_MAX);
    // Only bands that start above row BannerSize are checked, because rows below it are never
    // shown.
    for (int32_t band = 0; band < bannerDraw_.BandCount() && band * TARGB8888CellDraw::BandHeight < BannerSize; ++band)
      changed = changed || bannerDraw_.BandDrawn(band);
  }
  // The report is built on the first tick that finds the information tab active.
  if (activeTab_ == TabInfo && report_.empty()) report_ = MakeSystemInfo(SystemConfig, CurrentReportProgram());
  return changed;
}

} // namespace vel
