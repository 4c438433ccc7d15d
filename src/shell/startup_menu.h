#pragma once
#include "imaging/draw/draw_list.h"
#include "imaging/image/argb_image.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vel {

class TAnimationBmp;

// The rules of the start-up menu ("起動設定") shown before the devices start:
// the boxes of the settings that need a restart of the devices, which tabs and
// rows the game shows, the banner animation, the reset buttons, the system
// report, and what "起動" (start) and "終了" (quit) leave in SystemConfig. A
// box's setting is written only when the player (or a reset) chose in that
// box, so a setting off the boxes' grid survives a start untouched. A GTK view
// shows it and forwards the player's changes. Main thread only.
class TStartupMenu {
public:
  enum TTab : int { TabGraphic, TabSound, TabGamePad, TabOption, TabInfo, TabCount };
  enum class TBox : int {
    ScreenMode,
    ColorMode,
    FPSLimit,
    Interlace,
    SoundBuffer,
    GamePad,
    MovieDecoder,
    CRCCheck,
    SurfaceMemory,
    Count
  };
  enum class TReset : int { Graphic, Sound, Option };

  // The form's answers: start, quit, and not shown at all (no display, a
  // headless run), which starts with the settings as they are.
  static constexpr int Start = 1;
  static constexpr int Quit = 0;
  static constexpr int NotShown = -1;

  static constexpr int BannerSize = 240;
  static constexpr int BannerBuffer = 320;
  static constexpr int MaxBannerStepMs = 100;

  TStartupMenu();
  ~TStartupMenu();
  TStartupMenu(const TStartupMenu&) = delete;
  TStartupMenu& operator=(const TStartupMenu&) = delete;

  // Sets every box from SystemConfig, the visibility from the game's
  // switches, and loads the banner "System\Startup\Startup.b" when present.
  void Create(int64_t nowMs);

  bool TabShown(int tab) const;
  // The movie, checksum and surface-memory rows may be hidden.
  bool BoxShown(TBox box) const;
  bool ResetButtonsShown() const { return resetShown_; }
  int ActiveTab() const { return activeTab_; }
  void ShowTab(int tab);

  static const std::vector<std::string>& BoxItems(TBox box);
  int BoxIndex(TBox box) const { return boxes_[static_cast<size_t>(box)]; }
  // A box left with no selection takes index 0; the interlace box writes its
  // setting at once, so the banner shows it.
  void ChooseBox(TBox box, int index);

  // Each reset asks first; on yes its boxes take the shipped defaults (written
  // only by a start).
  void Reset(TReset group);

  // "起動": the chosen boxes into SystemConfig.
  void StartGame();
  bool StartChosen() const { return started_; }

  // The gamepad tab's "ボタン設定" button opens the gamepad settings form
  // through this, when the engine has set it.
  std::function<void()> OpenPadSettings;
  void PadSettings();

  // The banner timer: advances the animation by the time since the last tick
  // (at most 100 ms), draws it and builds the report once while the
  // information tab shows. The interval the timer should run at follows the
  // chosen frame rate. True when a cell of the banner was drawn anew, so that
  // the window has to show it again.
  bool Tick(int64_t nowMs);
  int TimerIntervalMs() const;
  bool HasBanner() const { return banner_ != nullptr; }
  // The banner's pixels, BannerBuffer square; its top-left BannerSize square shows.
  const TARGB8888& Banner() const { return bannerImage_; }

  const std::string& Report() const { return report_; }

private:
  void SetBox(TBox box, int64_t index);
  void WriteBox(TBox box);

  std::array<int, static_cast<size_t>(TBox::Count)> boxes_{};
  std::array<bool, static_cast<size_t>(TBox::Count)> chosen_{};
  bool resetShown_ = false;
  int activeTab_ = TabGraphic;
  bool started_ = false;
  std::unique_ptr<TAnimationBmp> banner_;
  TARGB8888 bannerImage_;
  TARGB8888CellDraw bannerDraw_;
  int64_t lastBannerMs_ = 0;
  std::string report_;
};

} // namespace vel
