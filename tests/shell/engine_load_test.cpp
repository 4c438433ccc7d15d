#include "devices/ksax7.h"
#include "devices/vorbis_file_dll.h"
#include "platform/dialogs.h"
#include "objects/vel_graphic.h"
#include "script/saves/save_data.h"
#include "shell/engine_fixture.h"
#include "support/ogg_fixture.h"

namespace vel::test {
namespace {

// A message window typing a long text.
const std::string kWindow = "\\var,msg,win\\scp,win\\p,100,50,0,0\\ts,0,0,400,100\\e\n"
                            "\\t,{the quick brown fox jumps over the lazy dog and then the lazy dog sleeps}\n"
                            "\\msg\n\\clk\n";
// A scene that keeps running: looped music at volume 200, a long voice, a
// coloured background and the typing window.
const std::map<std::string, std::string> kScene = {
    {"StartUp.s", "@@reset\n@@top\n"
                  "\\var,eff,screen\\scp,screen\\bg,3355443\n"
                  "\\scp,snd[0]\\l,\"bgm.ogg\"\\v,200,0\\p,1\n"
                  "\\scp,snd[1]\\t,1\\l,\"voice.ogg\"\\p,0\n" +
                      kWindow}};

// What a save holds: the game state and the thumbnail's pixels.
struct TSaved {
  std::vector<uint8_t> state;
  std::vector<uint32_t> thumbnail;
  bool operator==(const TSaved&) const = default;
};

// The engine over a fresh headless sound component and a clock that starts
// at the same time for every run, so that two runs of the scene are alike.
class EngineLoad : public EngineTest {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(LoadVorbisFileDLL("DLL\\wuvorbis.dll")); }

  EngineLoad() {
    TOggSpec spec;
    spec.frames = 44100 * 3;
    folder_.Write("bgm.ogg", MakeOgg(spec));
    spec.frames = 44100 * 6;
    folder_.Write("voice.ogg", MakeOgg(spec));
    SystemConfig.MessageSpeed = 50;
    MessageTable.SetText("ReadSaveFileError=cannot read\r\nOK=OK");
    config_ = SystemConfig;
  }
  ~EngineLoad() override {
    engine_.reset();
    ksax_.reset();
  }

  // Every run begins alike: the settings, the clock and the game folder as
  // the first run found them.
  void BootScene(const std::map<std::string, std::string>& scripts = kScene) {
    engine_.reset();
    SystemConfig = config_;
    std::filesystem::remove_all(folder_.Path() / "SaveData");
    std::filesystem::remove(folder_.Path() / "GameData" / "System" / "config.txt");
    // The display's first set-up waits for it to settle; it must not shift one run's clock.
    if (!ksgx_.Initialized()) {
      ASSERT_TRUE(ksgx_.FirstInitialize());
    }
    clock_.Set(1000);
    ksax_ = std::make_unique<TKSAX7>(TSoundBackend::Headless);
    ksax_->ChannelCount = 16;
    ASSERT_TRUE(ksax_->Initialize());
    pack_.SetSound(ksax_.get());
    Boot(scripts);
  }
  // Frames with the sound mixed as the clock goes.
  void PlayFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      ksax_->Device()->Pump();
    }
  }
  TSaved Save(const std::string& name) {
    EXPECT_TRUE(engine_->GameScript().SaveGame(name, false));
    TVelSaveData save(SystemConfig.CodeKey);
    EXPECT_TRUE(save.LoadFromFile("SaveData\\" + name, true, true));
    TSaved saved;
    if (save.Data()) saved.state = save.Data()->Bytes();
    if (const TThumbnailBitmap* thumbnail = save.Thumbnail()) {
      for (int32_t y = 0; y < thumbnail->Height(); ++y)
        saved.thumbnail.insert(saved.thumbnail.end(), thumbnail->Row(y), thumbnail->Row(y) + thumbnail->Width());
    }
    return saved;
  }
  // A save of the state `saved` cut short by its last byte: every part but
  // the last block reads back, and the load must still be refused.
  void WriteCutSave(const TSaved& saved, const std::string& name) {
    TMemoryStream cut(saved.state.data(), saved.state.size() - 1);
    TVelSaveData save(SystemConfig.CodeKey);
    save.SetHeader("", "", "", "", "");
    save.SetData(cut);
    ASSERT_TRUE(save.SaveToFile("SaveData\\" + name, true, false));
  }

  std::unique_ptr<TKSAX7> ksax_;
  TSystemData config_;
};

TEST_F(EngineLoad, ARefusedLoadLeavesTheRunningGameAsItWas) {
  TScriptedDialogs dialogs;
  // Twice: once with a refused load in the middle, once without.
  std::array<TSaved, 2> later;
  for (const bool refused : {true, false}) {
    SCOPED_TRACE(refused ? "refused load" : "no load");
    BootScene();
    PlayFrames(40);
    TScriptSound& sound = engine_->GameScript().Sound();
    ASSERT_EQ(sound.ChannelStatus(0), kChannelPlayingLooped);
    ASSERT_EQ(sound.ChannelStatus(1), kChannelPlaying);
    ASSERT_GT(sound.PlayedSeconds(0), 0.1);
    const TSaved before = Save("before.svd");
    if (refused) {
      WriteCutSave(before, "cut.svd");
      const double music = sound.PlayedSeconds(0);
      const double voice = sound.PlayedSeconds(1);
      EXPECT_FALSE(engine_->GameScript().LoadGame("cut.svd"));
      EXPECT_EQ(dialogs.Shown().size(), 1u);
      EXPECT_EQ(sound.PlayedSeconds(0), music);
      EXPECT_EQ(sound.PlayedSeconds(1), voice);
    }
    EXPECT_TRUE(Save("after.svd") == before);
    PlayFrames(150);
    later[refused ? 0 : 1] = Save("later.svd");
    EXPECT_FALSE(ErrorRaised);
  }
  EXPECT_TRUE(later[0] == later[1]);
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
