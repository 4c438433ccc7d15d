#include "devices/ksax7.h"
#include "devices/vorbis_file_dll.h"
#include "platform/input_events.h"
#include "platform/sjis.h"
#include "script/script_services.h"
#include "shell/engine_fixture.h"
#include "support/ogg_fixture.h"
#include "support/pack_builder.h"

#include <filesystem>

namespace vel::test {
namespace {

namespace fs = std::filesystem;

// The sample game's first scene in the engine, with its sound, read by a
// player who clicks once a second.
class DemoScene : public EngineTest {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(LoadVorbisFileDLL("DLL\\wuvorbis.dll")); }

  DemoScene() {
    SystemConfig.ScreenWidth = 640;
    SystemConfig.ScreenHeight = 480;
    SystemConfig.FPSLimit = 60;
    ksax_.ChannelCount = 16;
    EXPECT_TRUE(ksax_.Initialize());
    pack_.SetSound(&ksax_);
    fs::copy(fs::path(VEL_BINARY_DIR) / "demo" / "GameData", folder_.Path() / "GameData", fs::copy_options::recursive);
    SystemInputQueue().TakeAll();
  }
  ~DemoScene() override { engine_.reset(); }

  ScriptWaitState WaitState() { return engine_->GameScript().CurrentRoutine().WaitState; }
  // Runs frames until the game script waits for a button, clicking the
  // middle of the screen once a second; false after `limit` frames.
  bool ReadUntilTheChoice(int limit) {
    for (int i = 1; i <= limit; ++i) {
      if (WaitState() == ScriptWaitState::ButtonWait) return true;
      if (i % 60 == 0) Click(320, 240);
      else Frames(1);
    }
    return false;
  }
  std::string Backlog(int index) {
    return SjisToUtf8(engine_->GameScript().Backlog().EntryPlainText(index)).value_or("(not Shift-JIS)");
  }

  TKSAX7 ksax_{TSoundBackend::Headless, folder_.Path() / "heard.wav"};
};

TEST_F(DemoScene, TheSpeakersLineIsVoicedAndBothLinesReachTheBacklogBeforeTheChoice) {
  BootPacks();
  bool voiced = false;
  for (int i = 0; i < 120 && !voiced; ++i) {
    Frames(1);
    voiced = engine_->GameScript().Sound().ChannelStatus(1) == kChannelPlaying;
  }
  EXPECT_TRUE(voiced) << "the voice plays on the window's lip-sync channel";
  EXPECT_EQ(engine_->GameScript().Sound().ChannelStatus(0), kChannelPlayingLooped) << "the music goes on";

  ASSERT_TRUE(ReadUntilTheChoice(1800));
  EXPECT_EQ(Backlog(0), "どこへ行ってみる？");
  EXPECT_EQ(Backlog(1), "ミナ「ようこそ、夜明けの町へ。」ゆっくりしていってね。");
  Frames(30);
  Click(320, 300);
  Frames(30);
  EXPECT_EQ(WaitState(), ScriptWaitState::ButtonWait) << "a click beside the buttons chooses nothing";
  EXPECT_TRUE(ErrorLogLines().empty());
}

// The first line's voice is heard with the line: its first sample in the
// mixed output lies within two frames of the frame that showed the line.
TEST_F(DemoScene, TheVoiceIsHeardWithinTwoFramesOfItsLine) {
  // A silent theme in the highest pack leaves the voice alone in the output.
  TOggSpec silent;
  silent.sample = [](uint32_t, int) { return 0.0f; };
  BuildPack(folder_.Path() / "GameData", 15, {{"bgm\\theme.ogg", MakeOgg(silent)}});
  BootPacks();
  const uint64_t openedMs = 1000; // the device opened at the clock's start
  uint64_t lineMs = 0;
  for (int i = 0; i < 120 && lineMs == 0; ++i) {
    Frames(1);
    ksax_.Device()->Pump();
    if (engine_->GameScript().Sound().ChannelStatus(1) == kChannelPlaying) lineMs = NowMs();
  }
  ASSERT_NE(lineMs, 0u) << "the voice plays";
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    ksax_.Device()->Pump();
  }
  const auto samples = ReadWavSamples(folder_.Path() / "heard.wav");
  size_t first = 0;
  while (first < samples.size() && std::abs(int{samples[first]}) < 300) ++first;
  ASSERT_LT(first, samples.size()) << "the voice is heard";
  const double heardMs = static_cast<double>(openedMs) + first / 2 * 1000.0 / 44100;
  const double frameMs = 1000.0 / 60;
  EXPECT_LE(std::abs(heardMs - static_cast<double>(lineMs)) / frameMs, 2.0)
      << "heard at " << heardMs << " ms, line at " << lineMs << " ms";
}

// Each button leads to its own line: the one at (320, y) sets "choice" and
// its line reaches the backlog after the question.
class DemoChoice : public DemoScene, public testing::WithParamInterface<std::tuple<int32_t, const char*, const char*>> {};

TEST_P(DemoChoice, TheClickedButtonChoosesTheLineThatFollows) {
  const auto& [y, choice, line] = GetParam();
  BootPacks();
  ASSERT_TRUE(ReadUntilTheChoice(1800));
  Frames(30);
  Click(320, y);
  Frames(120);
  EXPECT_EQ(Text("choice"), choice);
  EXPECT_EQ(Backlog(0), line);
  EXPECT_EQ(Backlog(1), "どこへ行ってみる？");
  EXPECT_TRUE(ErrorLogLines().empty());
}

INSTANTIATE_TEST_SUITE_P(Buttons, DemoChoice,
                         testing::Values(std::make_tuple(72, "1", "ミナ「海ね。風が気持ちいいよ。」"),
                                         std::make_tuple(128, "2", "ミナ「丘の上から町が見えるよ。」")));

} // namespace
} // namespace vel::test
