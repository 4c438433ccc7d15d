#include "base/data_access.h"
#include "base/font_settings.h"
#include "base/settings_files.h"
#include "devices/direct_show_player.h"
#include "devices/ksax7.h"
#include "devices/vorbis_file_dll.h"
#include "imaging/image/argb_image.h"
#include "imaging/text/font_slots.h"
#include "objects/dialogs/text_dialog.h"
#include "objects/drawable_objects.h"
#include "objects/messages/message_lib.h"
#include "objects/vel_graphic.h"
#include "platform/input_events.h"
#include "platform/native_forms.h"
#include "platform/sjis.h"
#include "script/interpreter/script_services.h"
#include "script/commands/log_backlog.h"
#include "script/interpreter/camera.h"
#include "shell/demo_run.h"
#include "shell/engine_fixture.h"
#include "support/ogg_fixture.h"
#include "support/pack_builder.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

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
    test::CopyDemo(folder_.Path());
    SystemInputQueue().TakeAll();
  }
  ~DemoScene() override { engine_.reset(); }

  ScriptWaitState WaitState() { return engine_->GameScript().CurrentRoutine().WaitState; }
  // The game opens with its movie; the reader skips it with a click in its
  // 30th frame, and the scene goes on from the next frame. Each frame pumps
  // `sound` when given.
  void SkipTheOpeningMovie(TKSAX7* sound = nullptr) {
    for (int frame = 1; frame <= kSkipFrames; ++frame) {
      if (frame == kSkipFrames - 1) {
        SystemInputQueue().Push(TInputEvent::Motion(320, 240));
        SystemInputQueue().Push(TInputEvent::ButtonDown(vk::LButton));
      }
      if (frame == kSkipFrames) SystemInputQueue().Push(TInputEvent::ButtonUp(vk::LButton));
      Frames(1);
      if (sound) sound->Device()->Pump();
    }
  }
  static constexpr int kSkipFrames = 31;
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
  // The speaker of a backlog entry, whose name heads its line on the backlog screen.
  std::string Speaker(int index) {
    const auto& store = dynamic_cast<const TLogDataBacklog&>(engine_->GameScript().Backlog()).Data();
    return SjisToUtf8(store.GetName(index)).value_or("(not Shift-JIS)");
  }
  // Runs frames until the first line stands whole in the window, waiting for
  // the click that ends its page; false after `limit` frames.
  bool ReadUntilTheFirstLineWaits(int limit) {
    for (int i = 0; i < limit; ++i) {
      if (WaitState() == ScriptWaitState::MessagePageWait) return true;
      Frames(1);
    }
    return false;
  }
  // Runs frames until the first line, whole, waits for its click with the
  // window's marker, clicking away the page wait of a line that runs onto a
  // third row; false after `limit` frames.
  bool ReadUntilTheFirstLineAwaitsItsClick(int limit) {
    const auto waiting = [&] {
      const TMessageLib* window = Window();
      return WaitState() == ScriptWaitState::ClickWait && window && window->GetMotionName() == "*Wait";
    };
    for (int i = 0; i < limit; ++i) {
      if (waiting()) return true;
      if (WaitState() == ScriptWaitState::MessagePageWait && i % 60 == 59) Click(320, 240);
      else Frames(1);
    }
    return false;
  }
  // The scene's objects of one kind.
  std::vector<TVelObjectDataCustom*> ObjectsOf(ObjectKind kind) {
    std::vector<TVelObjectDataCustom*> found;
    TVelObjectManager& objects = engine_->GameScript().Objects();
    for (int i = 0; i < objects.Count(); ++i)
      if (objects.Item(i)->Kind() == kind) found.push_back(objects.Item(i));
    return found;
  }
  // The message object of that name: the window "win", the name plate
  // "plate" or the save notice "notice"; null without it.
  TMessageLib* Window(const std::string& name = "win") {
    // The object of a script variable is named "<depth>_<name>,<index>".
    for (TVelObjectDataCustom* object : ObjectsOf(ObjectKind::Message))
      if (object->Name().ends_with("_" + name + ",0"))
        return &dynamic_cast<TMessageLib&>(static_cast<TVelObjectDataDrawable*>(object)->Presentation());
    return nullptr;
  }
  // The marked-up text on the message window's page, "" without the window.
  std::string WindowPage() {
    const TMessageLib* window = Window();
    return window ? SjisToUtf8(window->Layout().Values().pending).value_or("(not Shift-JIS)") : "";
  }
  // The back buffer's pixels of the rows and columns where the window's text stands.
  std::vector<uint32_t> TextRows() {
    std::vector<uint32_t> pixels;
    for (int y = 354; y < 454; ++y)
      for (int x = 40; x < 580; ++x) pixels.push_back(device_.Frame()[static_cast<size_t>(y) * 640 + x]);
    return pixels;
  }

  TKSAX7 ksax_{TSoundBackend::Headless, folder_.Path() / "heard.wav"};
  // The player at the name dialog; without steps the dialog is cancelled.
  TScriptedForm<TTextInputModel> namePlayer_;
};

// Before the scene the player names the heroine in the text input dialog;
// the name plate shows the name typed, and the backlog entry of her line has
// it as its speaker, whose name heads the line on the backlog screen: the
// line itself does not repeat it.
class DemoName : public DemoScene, public testing::WithParamInterface<const char*> {};

TEST_P(DemoName, TheNameTypedInTheDialogIsTheSpeakersName) {
  const std::string name = GetParam();
  namePlayer_.Add([name](TTextInputModel& model) {
    EXPECT_EQ(model.Caption(), Sjis("ヒロインの名前"));
    EXPECT_EQ(model.Typed(), "ミナ");
    model.Type(name);
    return model.Confirm().empty() ? 1 : 0;
  });
  BootPacks();
  SkipTheOpeningMovie();
  ASSERT_TRUE(ReadUntilTheChoice(1800));
  EXPECT_EQ(Backlog(1), "「ようこそ、夜明けの町へ。」ゆっくりしていってね。");
  EXPECT_EQ(Speaker(1), name);
  const TMessageLib* plate = Window("plate");
  ASSERT_NE(plate, nullptr);
  EXPECT_NE(SjisToUtf8(plate->Layout().Values().pending).value_or("").find(name), std::string::npos);
  EXPECT_EQ(namePlayer_.Opened(), 1);
  EXPECT_TRUE(ErrorLogLines().empty());
}

INSTANTIATE_TEST_SUITE_P(Heroine, DemoName, testing::Values("ミナ", "ユキ"));

// The game opens with its movie over the whole screen, the objects recording
// under it; a click ends it at once, else it ends by itself after its three
// seconds; the name dialog follows either way.
class DemoOpening : public DemoScene, public testing::WithParamInterface<bool> {};

TEST_P(DemoOpening, TheMovieCoversTheScreenUntilAClickOrItsEnd) {
  const bool click = GetParam();
  // The movie's sound is its clock: the mixer runs with the frames.
  const auto frames = [&](int count) {
    for (int i = 0; i < count; ++i) {
      Frames(1);
      ksax_.Device()->Pump();
    }
  };
  BootPacks();
  frames(29);
  const TVelDirectShowPlayer& player = *engine_->GameScript().Movie().Player();
  EXPECT_EQ(player.GetState(), kMovieStateRunning);
  EXPECT_EQ(SystemConfig.RecordOnly, 1);
  if (!click) {
    frames(120);
    EXPECT_EQ(player.GetState(), kMovieStateRunning) << "two and a half seconds in";
  }
  EXPECT_EQ(namePlayer_.Opened(), 0);
  if (click) Click(320, 240);
  else frames(60);
  frames(5);
  EXPECT_EQ(player.GetState(), kMovieStateStopped);
  EXPECT_EQ(SystemConfig.RecordOnly, 0);
  EXPECT_EQ(namePlayer_.Opened(), 1);
  EXPECT_TRUE(ErrorLogLines().empty());
}

INSTANTIATE_TEST_SUITE_P(SkippedOrNot, DemoOpening, testing::Bool());

TEST_F(DemoScene, TheSpeakersLineIsVoicedAndBothLinesReachTheBacklogBeforeTheChoice) {
  BootPacks();
  SkipTheOpeningMovie();
  bool voiced = false;
  for (int i = 0; i < 120 && !voiced; ++i) {
    Frames(1);
    voiced = engine_->GameScript().Sound().ChannelStatus(1) == kChannelPlaying;
  }
  EXPECT_TRUE(voiced) << "the voice plays on the window's lip-sync channel";
  EXPECT_EQ(engine_->GameScript().Sound().ChannelStatus(0), kChannelPlayingLooped) << "the music goes on";

  ASSERT_TRUE(ReadUntilTheChoice(1800));
  EXPECT_EQ(Backlog(0), "どこへ行ってみる？");
  EXPECT_EQ(Speaker(0), "") << "nobody speaks the question";
  EXPECT_EQ(Backlog(1), "「ようこそ、夜明けの町へ。」ゆっくりしていってね。");
  EXPECT_EQ(Speaker(1), "ミナ");
  Frames(30);
  Click(320, 300);
  Frames(30);
  EXPECT_EQ(WaitState(), ScriptWaitState::ButtonWait) << "a click beside the buttons chooses nothing";
  EXPECT_TRUE(ErrorLogLines().empty());
}

// "タイトルに戻る" in the close question resets the engine: after the choice
// and its answer, the scene starts again as at the first start, with one
// message window showing only the opening line and no buttons left over.
TEST_F(DemoScene, AResetStartsTheSceneAgainWithAnEmptyWindow) {
  BootPacks();
  SkipTheOpeningMovie();
  ASSERT_TRUE(ReadUntilTheFirstLineWaits(1800));
  const std::string firstPage = WindowPage();
  const std::vector<uint32_t> firstText = TextRows();
  const size_t objectsAtFirst = static_cast<size_t>(engine_->GameScript().Objects().Count());
  ASSERT_NE(firstPage.find("ようこそ"), std::string::npos);
  ASSERT_TRUE(ReadUntilTheChoice(1800));
  Frames(30);
  Click(320, 128);
  Frames(120);
  ASSERT_EQ(Backlog(0), "「丘の上から町が見えるよ。」");

  engine_->Reset();
  Frames(1);
  SkipTheOpeningMovie();
  ASSERT_TRUE(ReadUntilTheFirstLineWaits(1800));
  EXPECT_EQ(WindowPage(), firstPage);
  EXPECT_TRUE(TextRows() == firstText) << "the window shows the opening line as it did at the start";
  EXPECT_EQ(ObjectsOf(ObjectKind::Message).size(), 3u) << "the window, its name plate and the notice";
  EXPECT_TRUE(ObjectsOf(ObjectKind::Button).empty()) << "the buttons of the choice are gone";
  EXPECT_EQ(static_cast<size_t>(engine_->GameScript().Objects().Count()), objectsAtFirst);
  EXPECT_TRUE(ErrorLogLines().empty());
}

// A line that has finished typing waits for its click with the window's
// blinking marker at its bottom right, which the click takes away.
TEST_F(DemoScene, AFinishedLineShowsTheWaitMarkerUntilItsClick) {
  BootPacks();
  SkipTheOpeningMovie();
  ASSERT_TRUE(ReadUntilTheFirstLineAwaitsItsClick(1800)) << "the first line waits with its marker";
  const auto marker = [&] { return device_.Frame()[456 * 640 + 599] == 0xFFFFE080u; };
  int shown = 0;
  for (int frame = 0; frame < 60; ++frame) {
    Frames(1);
    shown += marker() ? 1 : 0;
  }
  EXPECT_GT(shown, 10) << "the marker shows";
  EXPECT_LT(shown, 50) << "and blinks";
  Click(320, 240);
  Frames(5);
  EXPECT_EQ(Window()->GetMotionName(), "*OffScroll");
  for (int frame = 0; frame < 60; ++frame) {
    Frames(1);
    EXPECT_FALSE(marker()) << frame;
  }
  EXPECT_TRUE(ErrorLogLines().empty());
}

// The click that ends the first line shows in the frame that reads it: the
// wipe to the morning runs below the window, and the window clears its line
// above it at once rather than once the wipe has begun to show.
TEST_F(DemoScene, TheWindowAnswersTheClickAtTheFirstLineInTheFrameThatReadsIt) {
  BootPacks();
  SkipTheOpeningMovie();
  ASSERT_TRUE(ReadUntilTheFirstLineAwaitsItsClick(1800));
  Frames(30);
  const std::vector<uint32_t> before = TextRows();
  // Pressed in one frame, released, and so read as a click, in the next.
  Click(320, 240);
  EXPECT_EQ(engine_->GameScript().Graphic().Transitions()->Type(), TransitionType::RuleIn);
  EXPECT_TRUE(TextRows() != before) << "the window still shows the line";
  EXPECT_TRUE(ErrorLogLines().empty());
}

// Going to the sea cross-fades from the scene below the window: the question's
// buttons, gone once chosen, do not fade over the new scene. The old picture
// inside the first button's box is the sky just right of it.
TEST_F(DemoScene, TheSeaCrossFadesFromTheSceneWithoutTheChoicesButtons) {
  BootPacks();
  SkipTheOpeningMovie();
  ASSERT_TRUE(ReadUntilTheChoice(1800));
  Frames(30);
  Click(320, 72);
  const TVelGraphic& graphic = *engine_->GameScript().Graphic().Transitions();
  for (int i = 0; i < 30 && graphic.Type() != TransitionType::FadeIn; ++i) Frames(1);
  ASSERT_EQ(graphic.Type(), TransitionType::FadeIn);
  const auto old = [&](int32_t x, int32_t y) { return graphic.CapturedScreen().Store()->Row(y)[x]; };
  for (const int shift : {0, 8, 16})
    EXPECT_NEAR(int(old(430, 60) >> shift & 255), int(old(450, 60) >> shift & 255), 8) << shift;
  EXPECT_TRUE(ErrorLogLines().empty());
}

// Going to the sea, the scene stands still by the time the cross-fade
// starts: the frozen picture and the live scene blend with the character and
// the clouds in one place, never side by side. Pixels the old scene and the
// new one share (the character, the sky's clouds) show in every frame of the
// fade as they do once it is over; a scene that still shook would show them
// twice, some pixels apart.
TEST_F(DemoScene, TheSeaCrossFadeShowsTheSceneOnceNotTwice) {
  BootPacks();
  SkipTheOpeningMovie();
  ASSERT_TRUE(ReadUntilTheChoice(1800));
  Frames(30);
  Click(320, 72);
  const TVelGraphic& graphic = *engine_->GameScript().Graphic().Transitions();
  std::vector<std::vector<uint32_t>> fading;
  for (int i = 0; i < 120 && fading.size() < 40; ++i) {
    Frames(1);
    if (graphic.Type() == TransitionType::FadeIn) fading.push_back(device_.Frame());
  }
  ASSERT_FALSE(fading.empty()) << "the sea cross-fades";
  const std::vector<uint32_t> old = [&] {
    std::vector<uint32_t> pixels;
    for (int32_t y = 0; y < 480; ++y)
      pixels.insert(pixels.end(), graphic.CapturedScreen().Store()->Row(y), graphic.CapturedScreen().Store()->Row(y) + 640);
    return pixels;
  }();
  Frames(60);
  ASSERT_NE(graphic.Type(), TransitionType::FadeIn);
  const std::vector<uint32_t>& after = device_.Frame();
  const auto apart = [](uint32_t a, uint32_t b) {
    int most = 0;
    for (const int shift : {0, 8, 16}) most = std::max(most, std::abs(int(a >> shift & 255) - int(b >> shift & 255)));
    return most > 24;
  };
  // Above the message window, which writes its new line meanwhile. The
  // character's breathing and blinking move a few hundred pixels; a second
  // copy of the scene moves thousands.
  int most = 0;
  for (const std::vector<uint32_t>& frame : fading) {
    int moved = 0;
    for (size_t i = 0; i < size_t{640} * 300; ++i)
      if (!apart(old[i], after[i]) && apart(frame[i], after[i])) ++moved;
    most = std::max(most, moved);
  }
  EXPECT_LT(most, 1000);
  EXPECT_TRUE(ErrorLogLines().empty());
}

// The window's frame follows the player's opacity setting: fully opaque it
// stands furthest from the scene behind it, at half less far, and at 0 the
// scene shows through unchanged.
TEST_F(DemoScene, TheWindowOpacitySettingFadesTheWindowsFrame) {
  BootPacks();
  SkipTheOpeningMovie();
  ASSERT_TRUE(ReadUntilTheFirstLineWaits(1800));
  // Inside the frame, right of the text area and above the wait marker.
  const auto frameAt = [&](int32_t alpha) {
    SystemConfig.MessageAlpha = alpha;
    Frames(2);
    return device_.Frame()[400 * 640 + 612];
  };
  const uint32_t opaque = frameAt(255), half = frameAt(128), none = frameAt(0);
  const auto distance = [](uint32_t a, uint32_t b) {
    int sum = 0;
    for (const int shift : {0, 8, 16}) sum += std::abs(int(a >> shift & 255) - int(b >> shift & 255));
    return sum;
  };
  EXPECT_GT(distance(half, none), 0);
  EXPECT_GT(distance(opaque, none), distance(half, none));
  SystemConfig.MessageAlpha = 255;
  EXPECT_TRUE(ErrorLogLines().empty());
}

// The caption names the game; it shows no frame rate.
TEST_F(DemoScene, TheCaptionIsTheGameTitleAlone) {
  BootPacks();
  SkipTheOpeningMovie();
  ReadGameDat(SystemConfig, OpenDataStream("System\\etc\\Game.dat").get());
  Frames(150);
  ASSERT_FALSE(window_.captions.empty());
  for (const std::string& caption : window_.captions)
    EXPECT_EQ(SjisToUtf8(caption).value_or("(not Shift-JIS)"), std::string("Vel デモ"));
}

// The first line's voice is heard with the line: its first sample in the
// mixed output lies within two frames of the frame that showed the line.
TEST_F(DemoScene, TheVoiceIsHeardWithinTwoFramesOfItsLine) {
  // A silent theme in the highest pack leaves the voice alone in the output.
  TOggSpec silent;
  silent.sample = [](uint32_t, int) { return 0.0f; };
  BuildPack(folder_.Path() / "GameData", 15, {{"bgm\\theme.ogg", MakeOgg(silent)}});
  BootPacks();
  SkipTheOpeningMovie(&ksax_);
  const uint64_t openedMs = 1000; // the device opened at the clock's start
  const uint64_t skippedMs = NowMs(); // the movie's own sound ends here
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
  size_t first = static_cast<size_t>((skippedMs - openedMs) * 441 / 10) * 2;
  while (first < samples.size() && std::abs(int{samples[first]}) < 300) ++first;
  ASSERT_LT(first, samples.size()) << "the voice is heard";
  const double heardMs = static_cast<double>(openedMs) + first / 2 * 1000.0 / 44100;
  const double frameMs = 1000.0 / 60;
  EXPECT_LE(std::abs(heardMs - static_cast<double>(lineMs)) / frameMs, 2.0)
      << "heard at " << heardMs << " ms, line at " << lineMs << " ms";
}

// What the player sees at chosen times: the opening fade from black thins
// over the scene, the morning wipes in from the bottom right (the bright end
// of the rule) while the top left still shows the dawn, and the hill's branch
// fades through white and back.
TEST_F(DemoScene, TheSceneFadesInWipesToMorningAndTheHillFadesThroughWhite) {
  BootPacks();
  SkipTheOpeningMovie();
  TVelGraphic& graphic = *engine_->GameScript().Graphic().Transitions();
  // The reset section runs first; the scene begins in the next frame.
  for (int i = 0; i < 5 && graphic.Type() == TransitionType::None; ++i) Frames(1);
  const auto shown = [&](int32_t x, int32_t y) { return graphic.GetDisplayBuffer().Store()->Row(y)[x]; };
  const auto scene = [&](int32_t x, int32_t y) { return graphic.CurrentScreen().Store()->Row(y)[x]; };
  const auto channel = [](uint32_t pixel, int shift) { return int(pixel >> shift & 255); };
  EXPECT_EQ(graphic.Type(), TransitionType::ColorFade);
  EXPECT_EQ(shown(320, 100), 0xFF000000u) << "it opens on black";
  EXPECT_EQ(device_.Frame()[100 * 640 + 320], 0xFF000000u);

  Frames(30);
  for (const int shift : {0, 8, 16}) {
    EXPECT_GT(channel(shown(320, 100), shift), 0) << shift;
    EXPECT_LT(channel(shown(320, 100), shift), channel(scene(320, 100), shift)) << shift;
  }
  Frames(40);
  EXPECT_EQ(graphic.Type(), TransitionType::None);
  EXPECT_EQ(shown(320, 100), scene(320, 100));

  ASSERT_TRUE(ReadUntilTheFirstLineWaits(1800));
  const uint32_t dawn = scene(5, 5);
  // The reader clicks once a second until the line goes.
  for (int i = 1; i <= 300 && graphic.Type() != TransitionType::RuleIn; ++i) {
    if (i % 60 == 0) Click(320, 240);
    else Frames(1);
  }
  Frames(25);
  ASSERT_EQ(graphic.Type(), TransitionType::RuleIn);
  for (const int shift : {0, 8, 16}) {
    EXPECT_NEAR(channel(shown(630, 470), shift), channel(scene(630, 470), shift), 2) << "the morning, " << shift;
    EXPECT_EQ(channel(shown(5, 5), shift), channel(dawn, shift)) << "still the dawn, " << shift;
  }
  EXPECT_NE(scene(5, 5), dawn) << "the morning lies under the wipe";
  Frames(40);
  EXPECT_EQ(graphic.Type(), TransitionType::None);
  EXPECT_EQ(shown(5, 5), scene(5, 5));

  ASSERT_TRUE(ReadUntilTheChoice(1800));
  Frames(30);
  Click(320, 128);
  Frames(25);
  EXPECT_EQ(shown(320, 100), 0xFFFFFFFFu) << "white holds";
  EXPECT_EQ(device_.Frame()[100 * 640 + 320], 0xFFFFFFFFu);
  Frames(60);
  EXPECT_EQ(graphic.Type(), TransitionType::None);
  EXPECT_EQ(device_.Frame()[100 * 640 + 320], scene(320, 100));
  EXPECT_TRUE(ErrorLogLines().empty());
}

// The camera slides the scene in from 32 pixels as it opens, and shakes
// (fading out) when a button is chosen; the background reaches past the
// screen's edges, so the backdrop colour never shows at them. The buttons'
// labels come from the game's data file.
TEST_F(DemoScene, TheCameraSlidesInAndShakesAtTheChoiceAndTheLabelsComeFromTheDataFile) {
  BootPacks();
  SkipTheOpeningMovie();
  const auto& camera = dynamic_cast<const TCamera&>(engine_->GameScript().Camera());
  const TVelGraphic& graphic = *engine_->GameScript().Graphic().Transitions();
  // Pixels of the scene's edge rows and columns in the backdrop colour ("\bg").
  const auto backdropAtTheEdges = [&] {
    const auto backdrop = [&](int32_t x, int32_t y) {
      return graphic.CurrentScreen().Store()->Row(y)[x] == 0xFF336699u;
    };
    int n = 0;
    for (int32_t y = 0; y < 480; ++y) n += (backdrop(0, y) ? 1 : 0) + (backdrop(639, y) ? 1 : 0);
    for (int32_t x = 0; x < 640; ++x) n += (backdrop(x, 0) ? 1 : 0) + (backdrop(x, 479) ? 1 : 0);
    return n;
  };
  // The name dialog before the scene holds the lines for two frames.
  Frames(7);
  EXPECT_EQ(camera.X(), -32);
  int backdrop = 0;
  for (int i = 0; i < 90; ++i) {
    backdrop += backdropAtTheEdges();
    Frames(1);
  }
  EXPECT_EQ(backdrop, 0) << "while the scene slides in";
  ASSERT_TRUE(ReadUntilTheChoice(1800));
  EXPECT_EQ(camera.X(), 0);
  EXPECT_EQ(Text("seaLabel"), Sjis("海を見に行く"));
  EXPECT_EQ(Text("hillLabel"), Sjis("丘に登る"));
  Frames(30);
  Click(320, 72);
  std::set<int32_t> shaken;
  for (int i = 0; i < 20; ++i) {
    Frames(1);
    shaken.insert(camera.X());
    EXPECT_GE(camera.X(), -20);
    EXPECT_LE(camera.X(), 19);
    backdrop += backdropAtTheEdges();
  }
  EXPECT_GT(shaken.size(), 3u) << "the scene shakes";
  EXPECT_EQ(backdrop, 0) << "while it shakes";
  Frames(30);
  EXPECT_EQ(camera.X(), 0);
  EXPECT_EQ(camera.Y(), 0);
  EXPECT_TRUE(ErrorLogLines().empty());
}

// The root mean square of the music over the fourth second of the scene, with
// the player's config.txt giving the music volume (the voice is silenced).
class DemoMusicVolume : public DemoScene {
protected:
  double MusicLevel(int32_t bgmVolume, TKSAX7& device, const fs::path& wav) {
    TOggSpec silent;
    silent.sample = [](uint32_t, int) { return 0.0f; };
    BuildPack(folder_.Path() / "GameData", 15, {{"voice\\mina01.ogg", MakeOgg(silent)}});
    // The shipped settings with the music volume in place of any they hold.
    test::SetConfigKey(folder_.Path(), "BGMVolume", std::to_string(bgmVolume));
    LoadConfigFile(SystemConfig, "GameData\\System\\config.txt");
    pack_.SetSound(&device);
    BootPacks();
    SkipTheOpeningMovie(&device);
    for (int i = 0; i < 240; ++i) {
      Frames(1);
      device.Device()->Pump();
    }
    engine_.reset();
    const auto samples = ReadWavSamples(wav);
    // The fourth second from the skipped movie's end.
    const size_t skipped = static_cast<size_t>(kSkipFrames * 17 * 441 / 10) * 2;
    double sum = 0;
    size_t count = 0;
    for (size_t i = skipped + 44100 * 2 * 3; i < samples.size() && i < skipped + 44100 * 2 * 4; ++i, ++count)
      sum += double(samples[i]) * samples[i];
    return count ? std::sqrt(sum / double(count)) : 0.0;
  }
};

TEST_F(DemoMusicVolume, ConfigBgmVolumeLowersTheMusic) {
  const double loud = MusicLevel(255, ksax_, folder_.Path() / "heard.wav");
  TKSAX7 quietDevice{TSoundBackend::Headless, folder_.Path() / "quiet.wav"};
  quietDevice.ChannelCount = 16;
  ASSERT_TRUE(quietDevice.Initialize());
  const double quiet = MusicLevel(64, quietDevice, folder_.Path() / "quiet.wav");
  ASSERT_GT(loud, 100.0) << "the music is heard";
  EXPECT_NEAR(quiet / loud, 64.0 / 255.0, 0.03) << loud << " " << quiet;
}

// Each button leads to its own line: the one at (320, y) sets "choice" and
// its line reaches the backlog after the question.
class DemoChoice : public DemoScene, public testing::WithParamInterface<std::tuple<int32_t, const char*, const char*>> {};

TEST_P(DemoChoice, TheClickedButtonChoosesTheLineThatFollows) {
  const auto& [y, choice, line] = GetParam();
  BootPacks();
  SkipTheOpeningMovie();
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
                         testing::Values(std::make_tuple(72, "1", "「海ね。風が気持ちいいよ。」"),
                                         std::make_tuple(128, "2", "「丘の上から町が見えるよ。」")));

// A first start of the sample game reads the player's settings that come with
// it; with them the message font draws soft edges: a character's pixels take
// many opacities, not only none and full.
TEST(DemoSettings, TheFirstStartDrawsTextAntiAliased) {
  TInFolder inDemo(test::DemoAsBuilt());
  TSystemData config;
  LoadConfigFile(config, "GameData\\System\\config.txt");
  TFontSlots slots;
  ApplyFontSettings(config, slots);
  TARGB8888 image;
  image.SetSize(32, 32);
  TTextExtent extent;
  slots.Font(0)->DrawString(*image.Store(), 4, 4, Sjis("あ"), 24, 24, 0xFFFFFFFF, false, extent);
  std::set<uint32_t> opacities;
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 32; ++x) opacities.insert(image.Store()->Row(y)[x] >> 24);
  EXPECT_GT(extent.x, 0);
  EXPECT_GE(opacities.size(), 8u);
}

} // namespace
} // namespace vel::test
