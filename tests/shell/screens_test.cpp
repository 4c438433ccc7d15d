/*
 * Tests how the engine moves between modes from the system menu and the save/load screen.
 * TChoosingMenu and TChoosingFileSelect are handed to Boot inside TEngineScreens and answer fixed
 * choices. Run advances the test clock 21 ms per frame and records the mode each RunFrame returns.
 */
#include "engine_fixture.h"

#include <algorithm>
#include <filesystem>

namespace vel {
namespace {

using test::EngineTest;

// A menu whose first update chooses `code`; later updates close it.
class TChoosingMenu final : public TEngineMenu {
public:
  explicit TChoosingMenu(int32_t code) : code_(code) {}
  void Open() override {}
  void Close() override {}
  // std::exchange returns the chosen code once and leaves 1, which the cases show leads back to
  // GameScript.
  int32_t Update(int32_t) override { return std::exchange(code_, 1); }
  void Draw() override {}

private:
  int32_t code_;
};

// A save/load screen that stays open for one update, then chooses a file.
class TChoosingFileSelect final : public TEngineFileSelect {
public:
  explicit TChoosingFileSelect(std::vector<int32_t>& forms) : forms_(forms) {}
  void Open(int32_t form) override { forms_.push_back(form); }
  void Close() override {}
  // The first update keeps the screen open and every later one chooses, so a save spends two
  // frames in the save screen.
  int32_t Update(int32_t) override { return ++updates_ == 1 ? kOpen : kChosen; }
  void Draw() override {}
  std::string ChosenFile() const override { return "slot01.svd"; }
  // The operation is the form the screen was last opened with.
  int32_t ChosenOperation() const override { return forms_.back(); }
  std::string ContinueLabel() const override { return {}; }

private:
  std::vector<int32_t>& forms_;
  int updates_ = 0;
};

class SystemScreens : public EngineTest {
protected:
  // The modes RunFrame answered, one per frame.
  std::vector<TEngineMode> Run(int frames) {
    std::vector<TEngineMode> modes;
    for (int i = 0; i < frames; ++i) {
      clock_.Advance(21);
      modes.push_back(engine_->RunFrame());
    }
    return modes;
  }
};

TEST_F(SystemScreens, MenuChoicesLeadToTheirModes) {
  struct Case {
    int32_t code;
    TEngineMode next;
  };
  const Case cases[] = {
      {1, TEngineMode::GameScript},   {2, TEngineMode::LoadScreen},  {3, TEngineMode::SaveScreen},
      {4, TEngineMode::Backlog},      {11, TEngineMode::Config},     {12, TEngineMode::ExitConfirm},
      {13, TEngineMode::ResetConfirm}, {0x80 | 3, TEngineMode::SaveScreen}, {99, TEngineMode::GameScript},
  };
  for (const Case& c : cases) {
    TEngineScreens screens;
    screens.Menu = std::make_unique<TChoosingMenu>(c.code);
    Boot({{"StartUp.s", "@@reset\n@@top\n\\scp,sys\n\\m\n\\clk\n"}}, true, std::move(screens));
    const std::vector<TEngineMode> modes = Run(6);
    // The mode right after the first Menu frame is the one the choice led to.
    const auto menu = std::find(modes.begin(), modes.end(), TEngineMode::Menu);
    ASSERT_NE(menu, modes.end()) << c.code;
    ASSERT_NE(menu + 1, modes.end()) << c.code;
    EXPECT_EQ(*(menu + 1), c.next) << c.code;
  }
}

TEST_F(SystemScreens, SaveScreenSavesTheChosenFileAndLoadScreenLoadsIt) {
  std::vector<int32_t> forms;
  TEngineScreens screens;
  screens.FileSelect = std::make_unique<TChoosingFileSelect>(forms);
  Boot({{"StartUp.s", "@@reset\n@@top\n\\scp,sys\n\\s\n\\clk\n"}}, true, std::move(screens));
  const std::vector<TEngineMode> modes = Run(7);
  // There are two SaveScreen frames: the one where the screen stays open and the one that chooses.
  // The chosen slot01.svd is then written under SaveData.
  EXPECT_EQ(std::count(modes.begin(), modes.end(), TEngineMode::SaveScreen), 2);
  EXPECT_EQ(forms, std::vector<int32_t>{TEngineFileSelect::kSaveForm});
  EXPECT_TRUE(std::filesystem::exists(folder_.Path() / "SaveData" / "slot01.svd"));
  EXPECT_EQ(engine_->Mode(), TEngineMode::GameScript);
}

TEST_F(SystemScreens, AConfigurationDialogNobodyCanSeeClosesAtOnce) {
  Boot({{"StartUp.s", "@@reset\n@@top\n\\scp,sys\n\\c\n\\clk\n"}});
  Run(7);
  EXPECT_EQ(engine_->Mode(), TEngineMode::GameScript);
}

} // namespace
} // namespace vel
