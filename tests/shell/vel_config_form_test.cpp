#include "engine_fixture.h"

#include "devices/ksax7.h"
#include "devices/sound_manager.h"
#include "platform/native_forms.h"
#include "shell/vel_config.h"

namespace vel {
namespace {

using test::EngineTest;

// The engine over a headless sound component.
class ConfigDialog : public EngineTest {
protected:
  ConfigDialog() {
    ksax_.ChannelCount = 16;
    EXPECT_TRUE(ksax_.Initialize());
    pack_.SetSound(&ksax_);
  }
  ~ConfigDialog() override { engine_.reset(); }

  TKSAX7 ksax_{TSoundBackend::Headless};
};

// The script's request shows the dialog; a slider moved in it changes the
// music at once, OK keeps it and cancel puts the volume back.
TEST_F(ConfigDialog, OpensOnRequestAppliesAtOnceAndCancelRestores) {
  SystemConfig.BGMVolume = 255;
  TScriptedForm<TVelConfig> form;
  Boot({{"StartUp.s", "@@reset\n@@top\n\\scp,sys\n\\wait,50\n\\c\n\\wait,50\n\\c\n\\clk\n"}});
  TSound& sound = *engine_->SoundManager();
  form.Add([&](TVelConfig& model) {
    EXPECT_EQ(model.Tab(), TVelConfig::TabSystem);
    model.MoveSlider(TVelConfig::TSlider::BGM, 5);
    EXPECT_EQ(sound.GroupVolume(0), 127);
    model.SelectTab(TVelConfig::TabMessage);
    return TVelConfig::Ok;
  });
  form.Add([&](TVelConfig& model) {
    // The tab shown last.
    EXPECT_EQ(model.Tab(), TVelConfig::TabMessage);
    model.MoveSlider(TVelConfig::TSlider::BGM, 2);
    EXPECT_EQ(sound.GroupVolume(0), 51);
    return TVelConfig::Cancel;
  });
  Frames(20);
  EXPECT_EQ(form.Opened(), 2);
  EXPECT_EQ(SystemConfig.BGMVolume, 127);
  EXPECT_EQ(sound.GroupVolume(0), 127);
  EXPECT_EQ(engine_->Mode(), TEngineMode::GameScript);
}

TEST_F(ConfigDialog, TheVolumeRequestShowsTheVolumeTab) {
  TScriptedForm<TVelConfig> form({[](TVelConfig& model) {
    EXPECT_EQ(model.Tab(), TVelConfig::TabVolume);
    return TVelConfig::Ok;
  }});
  Boot({{"StartUp.s", "@@reset\n@@top\n\\clk\n"}});
  Frames(2);
  engine_->SetMode(TEngineMode::Config, TVelConfig::TabVolume);
  Frames(1);
  EXPECT_EQ(form.Opened(), 1);
}

} // namespace
} // namespace vel
