#pragma once
#include "base/data_access.h"
#include "base/error_log.h"
#include "base/message_table.h"
#include "base/system_data.h"
#include "devices/directx_pack.h"
#include "devices/ksgx7.h"
#include "imaging/text/text_slots.h"
#include "platform/clock.h"
#include "platform/headless_display.h"
#include "platform/input_events.h"
#include "platform/native_forms.h"
#include "platform/sjis.h"
#include "platform/virtual_keys.h"
#include "script/interpreter/vel_script.h"
#include "shell/vel_system.h"
#include "support/folder_guards.h"
#include "support/pack_builder.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vel::test {

// The main window as the engine sees it: what it was told, and whether it has the focus.
class TFakeEngineWindow final : public TEngineWindow {
public:
  uint32_t Color() const override { return color; }
  void SetColor(uint32_t c) override { color = c; }
  bool IsActiveWindow() const override { return active; }
  void SetCaption(std::string_view text) override { captions.emplace_back(text); }
  void MinimizeWindow() override { ++minimized; }
  void Terminate() override { ++terminated; }

  uint32_t color = 0;
  bool active = true;
  std::vector<std::string> captions;
  int minimized = 0;
  int terminated = 0;
};

// Font slot 0 that keeps the characters drawn at each pen position and
// paints each one's 6 x 12 cell box in the text colour per byte.
class TRecordingTextSlots final : public TTextSlots, public TTextSlot {
public:
  TTextSlot* Slot(int32_t index) override { return index == 0 ? this : nullptr; }
  void DrawString(TPixelStore& target, int32_t x, int32_t y, std::string_view text, int32_t cellWidth,
                  int32_t cellHeight, uint32_t colour, bool, TTextExtent& extent) override {
    cells_[y][x] = std::string(text);
    extent = {cellWidth * static_cast<int32_t>(text.size()), cellHeight};
    // Clipped to the target: ruby is drawn above its line, so rows and columns may start before it.
    for (int32_t row = std::max(y, 0); row < y + cellHeight && row < target.height; ++row) {
      for (int32_t col = std::max(x, 0); col < x + extent.x && col < target.width; ++col) target.Row(row)[col] = colour;
    }
  }
  // Some row of characters reads exactly `text`.
  bool Drew(const std::string& text) const {
    for (const auto& [y, row] : cells_) {
      std::string line;
      for (const auto& [x, character] : row) line += character;
      if (line == text) return true;
    }
    return false;
  }

private:
  std::map<int32_t, std::map<int32_t, std::string>> cells_;
};

// An engine over a headless 800 x 600 display in a fresh game folder whose
// pack holds the given scripts (UTF-8 texts, stored as Shift-JIS), on a test
// clock, with recording font slots and the settings restored afterwards.
class EngineTest : public testing::Test {
protected:
  EngineTest() : inFolder_(folder_.Path()) {
    savedConfig_ = SystemConfig;
    savedMessages_ = MessageTable.Text();
    SystemConfig.ScreenWidth = 800;
    SystemConfig.ScreenHeight = 600;
    SystemConfig.FPSLimit = 50;
    SetClockSource(&clock_);
    SetErrorLogFolder(folder_.Path());
    ResetErrorLog();
    ErrorRaised = false;
    InstallTextSlots(&slots_);
    // The engine runs headless: a native form it opens answers its cancel,
    // also under a display, unless a test scripts it.
    SetFormsHeadless(true);
  }
  ~EngineTest() override {
    engine_.reset();
    ClosePacks();
    SetFormsHeadless(false);
    InstallTextSlots(nullptr);
    ErrorRaised = false;
    ResetErrorLog();
    SetErrorLogFolder({});
    SetClockSource(nullptr);
    MessageTable.SetText(savedMessages_);
    SystemConfig = savedConfig_;
  }

  // Sets a new engine up over the scripts; Start when `start`.
  void Boot(const std::map<std::string, std::string>& scripts, bool start = true,
            TEngineScreens screens = {}) {
    if (engine_) {
      engine_.reset();
      ClosePacks();
    }
    std::map<std::string, std::string> entries;
    for (const auto& [name, text] : scripts) entries[name] = Sjis(text);
    BuildPack(folder_.Path() / "GameData", 0, entries);
    BootPacks(start, std::move(screens));
  }

  // Sets a new engine up over the packs already in the game folder's GameData.
  void BootPacks(bool start = true, TEngineScreens screens = {}) {
    ASSERT_TRUE(OpenPacks("GameData\\", ""));
    if (!ksgx_.Initialized()) {
      ASSERT_TRUE(ksgx_.FirstInitialize());
    }
    pack_.ApplyScreenMode();
    engine_ = std::make_unique<TVelSystem>(window_, std::move(screens));
    ASSERT_TRUE(engine_->Setup(pack_));
    if (start) engine_->Start();
  }

  // Runs `frames` frames, each one frame time plus 1 ms after the last.
  void Frames(int frames) {
    for (int i = 0; i < frames; ++i) {
      clock_.Advance(static_cast<uint64_t>(1000 / std::max(SystemConfig.FPSLimit, 10) + 1));
      engine_->RunFrame();
    }
  }
  // The pointer moves to (x, y) and the left button clicks: pressed in one
  // frame, released in the next.
  void Click(int32_t x, int32_t y) {
    SystemInputQueue().Push(TInputEvent::Motion(x, y));
    SystemInputQueue().Push(TInputEvent::ButtonDown(vk::LButton));
    Frames(1);
    SystemInputQueue().Push(TInputEvent::ButtonUp(vk::LButton));
    Frames(1);
  }
  std::string Text(const std::string& expression) { return engine_->GameScript().Evaluate(Sjis(expression)).text; }

  TTempDir folder_;
  TInFolder inFolder_;
  TTestClock clock_{1000};
  TRecordingTextSlots slots_;
  THeadlessDisplay device_{1024, 768};
  TKSGX7 ksgx_{device_};
  TDirectXPack pack_{ksgx_};
  TFakeEngineWindow window_;
  std::unique_ptr<TVelSystem> engine_;

private:
  TSystemData savedConfig_;
  std::string savedMessages_;
};

} // namespace vel::test
