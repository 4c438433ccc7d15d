#include "script/commands/command_test.h"
#include "script/commands/script_sound.h"
#include "support/sound_rig.h"

namespace vel {
namespace {

using test::Strings;

// The standard commands and the sound commands over a headless sound manager,
// with a script waiting at its first line.
class SoundCommands : public test::CommandTest {
protected:
  void SetUp() override {
    sound_ = std::make_unique<TSound>(rig_.Device(), 32768);
    manager_ = std::make_unique<TScriptSoundManager>(*sound_);
    TObjectFactories factories;
    factories.StreamChannels = &manager_->StreamChannels();
    factories.EffectChannels = &manager_->EffectChannels();
    StartHost(std::move(factories), "\\clk\n",
              [this](TScriptCommandSet& commands) { InstallSoundCommands(commands, *sound_); });
    test::TOggSpec spec;
    spec.frames = 44100 * 4;
    Write("bgm.ogg", test::MakeOgg(spec));
    Write("se.ogg", test::ConstantOgg(0.2f, 22050));
    ResetErrorLog();
  }
  void TearDown() override {
    host_.reset();
    manager_.reset();
    sound_.reset();
  }

  Strings Ints(int count) { return Results("ResultInt", count); }
  // Advances the host's clock in 5 ms steps, mixing the output as it goes.
  void Mix(uint32_t ms) {
    for (uint32_t t = 0; t < ms; t += 5) {
      host_->Clock().Advance(5);
      rig_.Device().Device()->Pump();
    }
  }
  bool FlatEqualizer(int ch) {
    TMemoryStream stream;
    sound_->Streams().SaveToStream(&stream);
    const auto& gains = sound_->Streams().Record(ch).bandGains;
    return std::all_of(gains.begin(), gains.end(), [](float g) { return g == 1.0f; });
  }

  test::TSoundRig rig_;
  std::unique_ptr<TSound> sound_;
  std::unique_ptr<TScriptSoundManager> manager_;
};

TEST_F(SoundCommands, StreamChannelCommandsAndQueries) {
  Run("\\scp,snd[3]");
  Run("\\l,\"bgm.ogg\"");
  Run("\\?l");
  EXPECT_EQ(Value("ResultStr[0]"), "bgm.ogg");
  Run("\\t,_stVOICE");
  Run("\\?t");
  EXPECT_EQ(Value("ResultInt[0]"), "1");
  Run("\\v,100,0");
  Run("\\?v");
  EXPECT_EQ(Value("ResultInt[0]"), "100");
  Run("\\p,1");
  Run("\\?p");
  EXPECT_EQ(Ints(4), (Strings{"3", "3", "0", "4000"}));
  Run("\\tt");
  EXPECT_EQ(Value("ResultInt[0]"), "4000");
  EXPECT_EQ(Value("ResultStr[0]"), "4000");
  Run("\\sk,1000");
  Run("\\?sk");
  // Heard so far: at most the decoder's position, less what the ring buffer holds (186 ms).
  const int played = std::stoi(Value("ResultInt[0]"));
  EXPECT_GE(played, 1000 - 186);
  EXPECT_LE(played, 1000);
  Run("\\agc,50");
  Run("\\?agc");
  EXPECT_EQ(Value("ResultInt[0]"), "50");
  Run("\\sv,10");
  EXPECT_EQ(sound_->Streams().Record(3).skipSilence, 10);
  Run("\\eq,255,128,64");
  EXPECT_FALSE(FlatEqualizer(3));
  Run("\\eq,255,255,255,255,255,255,255");
  EXPECT_TRUE(FlatEqualizer(3));
  Run("\\eq,255,255,255,255,255,255,0");
  EXPECT_FALSE(FlatEqualizer(3));
  EXPECT_TRUE(manager_->AnyMarkedChannelPlaying() == false); // looped voices do not hold auto mode
  Run("\\s");
  Run("\\?p");
  EXPECT_EQ(Value("ResultInt[0]"), "1");
  Run("\\p");
  EXPECT_TRUE(manager_->AnyMarkedChannelPlaying());
  EXPECT_EQ(manager_->ChannelStatus(3), kChannelPlaying);
  EXPECT_EQ(host_->Script().Objects().Find(Sjis("snd,3"))->GetStatusText(), "file(bgm.ogg)state(2)vol(100)type(1)");
  Run("\\i");
  EXPECT_TRUE(FlatEqualizer(3));
  Run("\\?l");
  EXPECT_EQ(Value("ResultStr[0]"), "");
  EXPECT_EQ(Errors(), Strings{});
}

TEST_F(SoundCommands, EffectChannelCommandsAndQueries) {
  Run("\\scp,dsnd[2]");
  Run("\\l,\"se.ogg\"");
  Run("\\?l");
  EXPECT_EQ(Value("ResultStr[0]"), "se.ogg");
  Run("\\v,128");
  Run("\\?v");
  EXPECT_EQ(Value("ResultInt[0]"), "128");
  Run("\\p");
  Run("\\?p");
  EXPECT_EQ(Ints(4), (Strings{"2", "128", "2", "0"}));
  EXPECT_EQ(rig_.Device().GetChannel(2)->Volume(), -1524);
  Run("\\s");
  Run("\\?p");
  EXPECT_EQ(Value("ResultInt[0]"), "1");
  Run("\\i");
  Run("\\?l");
  EXPECT_EQ(Value("ResultStr[0]"), "");
  EXPECT_EQ(Errors(), Strings{});
}

// A fade to 0 ends the sound once the volume is below 1 %: the channel
// stops where the fade stood, just above 0; a fade to another volume ends on it.
TEST_F(SoundCommands, AFadeToZeroStopsTheChannelBelowOnePercent) {
  Run("\\scp,snd[1]");
  Run("\\l,\"bgm.ogg\"");
  Run("\\p,1");
  Run("\\v,100,1000");
  Mix(1100);
  Run("\\?v");
  EXPECT_EQ(Value("ResultInt[0]"), "100");
  Run("\\v,0,1000");
  Mix(1100);
  Run("\\?p");
  EXPECT_EQ(Ints(2), (Strings{"1", "1"}));
  Run("\\?v");
  const int volume = std::stoi(Value("ResultInt[0]"));
  EXPECT_GE(volume, 0);
  EXPECT_LE(volume, 3);
}

TEST_F(SoundCommands, FailedLoadsNameTheFile) {
  Run("\\scp,snd[0]");
  Run("\\l,\"nosuch.ogg\"");
  Run("\\scp,dsnd[0]");
  Run("\\l,\"nosuch.ogg\"");
  EXPECT_EQ(Errors(), (Strings{"[ERROR]:" + Sjis("\\l：サウンドデータのロードに失敗：nosuch.ogg"),
                               "[ERROR]:" + Sjis("\\l:サウンドデータのロードに失敗：nosuch.ogg")}));
}

// A voice whose last page declares 60,000,000 frames, loaded into three
// effect channels: each holds what the file holds (two seconds), not the 240 MB
// it declares. Past the sound budget the load fails with its own error,
// saying so, and the channel keeps what it had.
TEST_F(SoundCommands, ADeclaredLengthCostsWhatDecodesAndAPastTheBudgetLoadSaysSo) {
  Write("voice.ogg", test::WithLastGranule(test::ConstantOgg(0.2f, 88200), 60'000'000));
  const int64_t inUse = BudgetInUse(TBudgetKind::SoundSamples);
  for (const char* channel : {"dsnd[0]", "dsnd[1]", "dsnd[2]"}) {
    Run(std::string("\\scp,") + channel);
    Run("\\l,\"voice.ogg\"");
  }
  EXPECT_EQ(Errors(), Strings{});
  EXPECT_LT(BudgetInUse(TBudgetKind::SoundSamples) - inUse, 3 * 360 * 1024);

  const int64_t limit = BudgetLimit(TBudgetKind::SoundSamples);
  SetBudgetLimit(TBudgetKind::SoundSamples, BudgetInUse(TBudgetKind::SoundSamples));
  Run("\\scp,dsnd[2]");
  Run("\\l,\"se.ogg\"");
  SetBudgetLimit(TBudgetKind::SoundSamples, limit);
  EXPECT_EQ(Errors(), Strings{"[ERROR]:" + Sjis("\\l:サウンドデータのロードに失敗：") + "se.ogg: over the memory budget"});
  Run("\\?l");
  EXPECT_EQ(Value("ResultStr[0]"), "voice.ogg");
}

} // namespace
} // namespace vel
