#include "shell/engine_load_fixture.h"

namespace vel::test {
namespace {

TEST_F(EngineLoad, ARefusedLoadLeavesTheRunningGameAsItWas) {
  const std::vector<TScene> scenes = Scenes();
  for (const TScene& scene : scenes) {
    SCOPED_TRACE(scene.name);
    ExpectARefusedLoadChangesNothing(scene.script, &scene == &scenes.front(), [&](const TSaved& saved) {
      WriteSave(saved, "cut.svd", true);
      return engine_->GameScript().LoadGame("cut.svd");
    });
  }
}

// A load that meets the pixel budget part way (the running transition's
// pictures are still held while the saved ones are made) fails as a save
// that does not read back.
TEST_F(EngineLoad, ALoadPastThePixelBudgetLeavesTheRunningGameAsItWas) {
  const std::string top = "@@reset\n@@top\n";
  for (const std::string& script : {top + kFrozenCharacter + kMovingCamera + kRuleWipe + kWindow,
                                    top + "\\scp,eff\\bg,3355443\\c,1\n" + kCharacter + "\\scp,eff\\fdi,20000,0\n" + kWindow}) {
    ExpectARefusedLoadChangesNothing(script, false, [&](const TSaved& saved) {
      WriteSave(saved, "whole.svd", false);
      const int64_t limit = BudgetLimit(TBudgetKind::Pixels);
      SetBudgetLimit(TBudgetKind::Pixels, BudgetInUse(TBudgetKind::Pixels) + (256 << 10));
      const bool loaded = engine_->GameScript().LoadGame("whole.svd");
      SetBudgetLimit(TBudgetKind::Pixels, limit);
      return loaded;
    });
  }
}

// A save refused at its end (its file cannot be written) leaves the running
// transition's old picture as it was, not as a load of the save would show it.
TEST_F(EngineLoad, ARefusedSaveLeavesTheRunningTransitionAsItWas) {
  const std::string top = "@@reset\n@@top\n";
  for (const std::string& script : {top + kFrozenCharacter + kMovingCamera + kRuleWipe + kWindow,
                                    top + "\\scp,eff\\bg,3355443\\c,1\n" + kCharacter + "\\scp,eff\\fdi,20000,0\n" + kWindow}) {
    std::array<TLater, 2> later;
    for (const bool refused : {false, true}) {
      SCOPED_TRACE(refused ? "refused save" : "no save");
      BootScene({{"StartUp.s", script}});
      PlayFrames(40);
      if (refused) {
        const TARGB8888& captured = engine_->GameScript().Graphic().Transitions()->CapturedScreen();
        const std::vector<uint32_t> before = captured.Store()->pixels;
        std::filesystem::create_directories(folder_.Path() / "SaveData" / "refused.svd");
        EXPECT_FALSE(engine_->GameScript().SaveGame("refused.svd", false));
        EXPECT_TRUE(captured.Store()->pixels == before) << "the old picture after the refused save";
      }
      later[refused ? 1 : 0] = PlayLater(150);
      EXPECT_FALSE(ErrorRaised);
    }
    EXPECT_TRUE(later[0] == later[1]) << Difference(later[0], later[1]);
  }
}

// A save and a load in the same frame go on as the run that only saved; a
// load that starts music or a movie again looks and sounds different for a
// moment, but a later save is the same.
TEST_F(EngineLoad, ALoadGoesOnAsTheRunThatSaved) {
  for (const TScene& scene : Scenes()) {
    if (scene.onLoad == TOnLoad::EndsFadeOut) continue;
    SCOPED_TRACE(scene.name);
    std::array<TLater, 2> later;
    for (const bool loaded : {true, false}) {
      SCOPED_TRACE(loaded ? "loaded" : "not loaded");
      BootScene({{"StartUp.s", scene.script}});
      PlayFrames(40);
      Save("saved.svd");
      if (loaded) {
        ASSERT_TRUE(engine_->GameScript().LoadGame("saved.svd"));
      }
      later[loaded ? 0 : 1] = PlayLater(150);
    }
    if (scene.onLoad == TOnLoad::GoesOn) {
      EXPECT_TRUE(later[0] == later[1]) << Difference(later[0], later[1]);
    } else {
      EXPECT_TRUE(later[0].save == later[1].save) << Difference(later[0], later[1]);
    }
  }
}

// A load from the save shortcuts draws the scene and skips the time of the
// next frame: both show the scene as it was saved, under the camera where it
// stood.
TEST_F(EngineLoad, AShortcutLoadShowsTheSceneUnderTheCameraWhileItSkipsTime) {
  TScriptedDialogs dialogs({1});
  MessageTable.SetText("SelectLoad_Text=load?");
  BootScene({{"StartUp.s", "@@reset\n@@top\n" + kMovingCamera + kWindow}});
  PlayFrames(40);
  const std::vector<uint32_t> shown = device_.Frame();
  Save("SelectSaveData.svd");
  const uint64_t picture = DisplayHash();
  engine_->SelectionLoad();
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(DisplayHash(), picture) << "the picture drawn at the load";
  PlayFrames(1);
  EXPECT_TRUE(device_.Frame() == shown) << "the frame after the load";
  EXPECT_FALSE(ErrorRaised);
}

TEST_F(EngineLoad, SaveLoadSaveGivesTheSameState) {
  // One character a millisecond: a load that let the window run on for even
  // one millisecond would show one more.
  SystemConfig.MessageSpeed = 1;
  config_ = SystemConfig;
  BootScene({{"StartUp.s", "@@reset\n@@top\n" + kWindow}});
  PlayFrames(2);
  const TSaved first = Save("first.svd");
  ASSERT_TRUE(engine_->GameScript().LoadGame("first.svd"));
  EXPECT_TRUE(Save("second.svd").state == first.state);
}

// Saved after a frame, or in the middle of one as a script's save command is:
// the camera, the transition and the objects have moved on, and the frame is
// not drawn yet.
TEST_F(EngineLoad, SaveLoadSaveGivesTheSameBytesInEveryScene) {
  for (const TScene& scene : Scenes()) {
    SCOPED_TRACE(scene.name);
    for (const bool midFrame : {false, true}) {
      SCOPED_TRACE(midFrame ? "in the middle of a frame" : "after a frame");
      BootScene({{"StartUp.s", scene.script}});
      PlayFrames(40);
      if (midFrame) engine_->GameScript().Update(1000 / SystemConfig.FPSLimit + 1, true);
      const TSaved first = Save("first.svd");
      ASSERT_TRUE(engine_->GameScript().LoadGame("first.svd"));
      const TSaved second = Save("second.svd");
      EXPECT_TRUE(second.state == first.state);
      EXPECT_TRUE(second.thumbnail == first.thumbnail);
    }
  }
}

TEST_F(EngineLoad, ALoadKeepsTheBackgroundAndTheFrozenPicture) {
  SystemConfig.MessageSpeed = 1;
  config_ = SystemConfig;
  BootScene({{"StartUp.s", "@@reset\n@@top\n\\scp,eff\n\\bg,3355443\n\\c,1\n\\bg,255\n" + kWindow}});
  PlayFrames(2);
  const TSaved first = Save("first.svd");
  ASSERT_TRUE(engine_->GameScript().LoadGame("first.svd"));
  EXPECT_EQ(engine_->GameScript().Graphic().BackgroundColor(), 0xFF0000FFu);
  EXPECT_TRUE(engine_->GameScript().Graphic().Transitions()->Frozen());
  EXPECT_TRUE(Save("second.svd").state == first.state);
}

} // namespace
} // namespace vel::test
