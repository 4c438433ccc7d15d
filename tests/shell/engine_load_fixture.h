#pragma once
// The engine over a scene that is still moving when it is saved: the scenes,
// what a save holds, and how two runs are compared.
#include "base/budget.h"
#include "base/table_math.h"
#include "devices/ksax7.h"
#include "devices/vorbis_file_dll.h"
#include "imaging/abmp_fixtures.h"
#include "imaging/draw/interlace.h"
#include "platform/dialogs.h"
#include "objects/vel_graphic.h"
#include "script/saves/save_data.h"
#include "shell/engine_fixture.h"
#include "support/movie_writer.h"
#include "support/ogg_fixture.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace vel::test {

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

// A character of two dots that walk right and back, and start over. Each
// stands still when its walk starts: the first for a second, the second for
// a random time up to two seconds.
inline std::string CharacterAnimation() {
  TABMPLayerSpec walk = Layer({Key(0), Key(400), Key(800)});
  for (auto [key, x] : {std::pair{0, 0}, {1, 120}, {2, 0}}) {
    walk.keys[size_t(key)].rect = {int16_t(x), 0, 0, 0};
    walk.keys[size_t(key)].positionMode = 1;
  }
  walk.keys[2].action = 1; // back to the first key
  TABMPLayerSpec waiting = walk;
  waiting.keys[0].action = 6;
  waiting.keys[0].args = {1, 0, 0, 0};
  TABMPLayerSpec random = walk;
  random.keys[0].action = 3;
  random.keys[0].args = {2, 0, 0, 0};
  for (ABMPKeyRecord& key : random.keys) key.rect[1] = 40;
  TABMPSpec spec = OneMotion({waiting, random});
  spec.pictures.push_back({"dot", 0, BmpBytes(16, 16, 0xFFFF0000)});
  const Bytes bytes = WriteABMP(spec);
  return std::string(bytes.begin(), bytes.end());
}

// A rule that uncovers scattered dots all over the screen from the start.
inline std::string RulePicture() {
  TARGB8888 rule;
  rule.SetSize(800, 600);
  for (int32_t y = 0; y < 600; ++y)
    for (int32_t x = 0; x < 800; ++x) rule.Store()->Row(y)[x] = 0xFF000000u | uint32_t((x ^ y) * 37 & 0xFF) * 0x010101u;
  TMemoryStream bmp;
  rule.SaveToStream(&bmp);
  return std::string(bmp.Bytes().begin(), bmp.Bytes().end());
}

const std::string kCharacter = "\\var,img,chara\\scp,chara\\l,\"chara.b\"\\p,300,200,10,0\\e\n";
// A green box under a camera that scrolls slowly all the while.
const std::string kMovingCamera = "\\var,img,box\\scp,box\\l,\"rect,0,0,120,90,$ff00ff00\"\\p,200,150,0,0\\e\n"
                                  "\\scp,cam\\mm,1\\p,-300,-200,20000\n";
// A movie with its sound, playing in a corner of the screen.
const std::string kMovie = "\\scp,show\\l,\"clip.mkv\"\\pp,100,50\\p\n";
// The character frozen in the middle of its walk, and a slow wipe along the
// rule from that picture into the scene set up in between.
const std::string kFrozenCharacter = "\\scp,eff\\bg,3355443\n" + kCharacter + "\\wait,100\n\\scp,eff\\c,1\n";
const std::string kRuleWipe = "\\scp,eff\\fdi,20000,1,\"rule.bmp\"\n";
// Music fading in from silence.
const std::string kMusicFadingIn = "\\scp,snd[0]\\l,\"bgm.ogg\"\\v,0,0\\p,1\\v,255,5000\n";

// How a run that loads its save goes on beside the run that made it.
enum class TOnLoad {
  // Exactly alike.
  GoesOn,
  // Music or a movie plays: a load starts them again (the music fading in,
  // the movie from its saved millisecond), so a run that loads sounds and
  // looks different for a moment; a later save is the same.
  Restarts,
  // The save keeps where a fade is going, not how far it got: music fading
  // out goes silent at the load.
  EndsFadeOut,
};

// A scene the load tests run: still moving when it is saved.
struct TScene {
  const char* name;
  std::string script;
  TOnLoad onLoad = TOnLoad::GoesOn;
};

inline std::vector<TScene> Scenes() {
  const std::string top = "@@reset\n@@top\n";
  return {
      {"music, a voice and a typing window", kScene.at("StartUp.s"), TOnLoad::Restarts},
      {"animated character", top + kCharacter + kWindow},
      {"moving camera", top + kMovingCamera + kWindow},
      {"music fading in", top + kMusicFadingIn + kWindow, TOnLoad::Restarts},
      {"music fading out", top + "\\scp,snd[0]\\l,\"bgm.ogg\"\\p,1\\v,0,5000\n" + kWindow, TOnLoad::EndsFadeOut},
      {"movie", top + kMovie + kWindow, TOnLoad::Restarts},
      // A cross-fade from a frozen picture into the moving scene keeps both
      // pictures in the save.
      {"cross-fade over a character under a moving camera",
       top + "\\scp,eff\\bg,3355443\\c,1\n" + kCharacter + kMovingCamera + "\\scp,eff\\fdi,20000,0\n" + kWindow},
      // A rule wipe keeps the old picture and the scene it uncovers, which the
      // camera or the movie goes on changing.
      {"rule wipe under a moving camera", top + kFrozenCharacter + kMovingCamera + kRuleWipe + kWindow},
      {"rule wipe over a movie", top + kFrozenCharacter + kMovie + kRuleWipe + kWindow, TOnLoad::Restarts},
      {"music fading in, a moving camera and a movie under a rule wipe",
       top + kFrozenCharacter + kMusicFadingIn + kMovingCamera + kMovie + kRuleWipe + kWindow, TOnLoad::Restarts},
  };
}

// What a save holds: the game state and the thumbnail's pixels.
struct TSaved {
  std::vector<uint8_t> state;
  std::vector<uint32_t> thumbnail;
  bool operator==(const TSaved&) const = default;
};

// What a run shows and keeps after the moment under test: every frame
// presented, and a save at the end.
struct TLater {
  std::vector<uint64_t> frames;
  TSaved save;
  bool operator==(const TLater&) const = default;
};

// Where two runs part: the first frame that differs and the parts of the save.
inline std::string Difference(const TLater& a, const TLater& b) {
  std::string text;
  const size_t frames = std::min(a.frames.size(), b.frames.size());
  size_t first = 0, count = 0;
  for (size_t i = 0; i < frames; ++i)
    if (a.frames[i] != b.frames[i] && count++ == 0) first = i + 1;
  if (count > 0) text += std::to_string(count) + " frames differ, the first is frame " + std::to_string(first) + "; ";
  if (a.save.state != b.save.state) text += "the saved state differs; ";
  if (a.save.thumbnail != b.save.thumbnail) text += "the thumbnail differs; ";
  return text;
}

inline uint64_t PixelHash(const uint32_t* pixels, size_t count) {
  uint64_t hash = 1469598103934665603ull;
  for (size_t i = 0; i < count; ++i) hash = (hash ^ pixels[i]) * 1099511628211ull;
  return hash;
}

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
    folder_.Write("chara.b", CharacterAnimation());
    folder_.Write("rule.bmp", RulePicture());
    TMovieSpec movie;
    movie.width = 80;
    movie.height = 60;
    movie.frames = 150;
    movie.pixel = [](int frame, int x, int) { return 0x400000u | uint32_t(frame) << 8 | uint32_t(x); };
    std::filesystem::create_directories(folder_.Path() / "GameData" / "movie");
    EXPECT_TRUE(WriteMovie(folder_.Path() / "GameData" / "movie" / "clip.mkv", movie));
    // A character every frame: a window's time toward its next character is
    // not part of its record, so none may be pending when a scene is saved.
    SystemConfig.MessageSpeed = 1000 / SystemConfig.FPSLimit + 1;
    MessageTable.SetText("ReadSaveFileError=cannot read\r\nOK=OK");
    config_ = SystemConfig;
  }
  ~EngineLoad() override {
    engine_.reset();
    ksax_.reset();
  }

  // Every run begins alike: the settings, the clock, the random table, the
  // interlace phase and the game folder as the first run found them.
  void BootScene(const std::map<std::string, std::string>& scripts = kScene) {
    engine_.reset();
    SystemConfig = config_;
    FillRandomTable(1);
    SetInterlacePhase(0);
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
  // The frames of the next `frames` frames, then a save.
  TLater PlayLater(int frames) {
    TLater later;
    for (int i = 0; i < frames; ++i) {
      PlayFrames(1);
      later.frames.push_back(PixelHash(device_.Frame().data(), device_.Frame().size()));
    }
    later.save = Save("later.svd");
    return later;
  }
  // The picture the game script's screen shows now.
  uint64_t DisplayHash() {
    const TARGB8888& display = engine_->GameScript().Graphic().Transitions()->GetDisplayBuffer();
    return PixelHash(display.Store()->pixels.data(), display.Store()->pixels.size());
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
  // A save of the state `saved`, whole or cut short by its last byte (every
  // part but the last block reads back, and the load must still be refused).
  void WriteSave(const TSaved& saved, const std::string& name, bool cut) {
    TMemoryStream state(saved.state.data(), saved.state.size() - (cut ? 1 : 0));
    TVelSaveData save(SystemConfig.CodeKey);
    save.SetHeader("", "", "", "", "");
    save.SetData(state);
    ASSERT_TRUE(save.SaveToFile("SaveData\\" + name, true, false));
  }
  // Runs the scene twice: once without a load, saving the game that
  // `refusedLoad` is given, and once with that load in the middle, which must
  // fail with the dialog and leave the picture and the sound as they were.
  // The second run saves only after the refused load (a load must not lean on
  // what a save has just done to the running game), and both go on alike.
  void ExpectARefusedLoadChangesNothing(const std::string& script, bool playsSound,
                                        const std::function<bool(const TSaved&)>& refusedLoad) {
    TScriptedDialogs dialogs;
    std::array<TSaved, 2> after;
    std::array<TLater, 2> later;
    for (const bool refused : {false, true}) {
      SCOPED_TRACE(refused ? "refused load" : "no load");
      BootScene({{"StartUp.s", script}});
      PlayFrames(40);
      TScriptSound& sound = engine_->GameScript().Sound();
      if (playsSound) {
        ASSERT_EQ(sound.ChannelStatus(0), kChannelPlayingLooped);
        ASSERT_EQ(sound.ChannelStatus(1), kChannelPlaying);
        ASSERT_GT(sound.PlayedSeconds(0), 0.1);
      }
      if (refused) {
        const size_t shown = dialogs.Shown().size();
        const uint64_t picture = DisplayHash();
        const std::array<int32_t, 2> status{sound.ChannelStatus(0), sound.ChannelStatus(1)};
        const std::array<double, 2> played{sound.PlayedSeconds(0), sound.PlayedSeconds(1)};
        EXPECT_FALSE(refusedLoad(after[0]));
        EXPECT_EQ(dialogs.Shown().size(), shown + 1);
        EXPECT_EQ(DisplayHash(), picture) << "the picture drawn at the refused load";
        for (int channel : {0, 1}) {
          EXPECT_EQ(sound.ChannelStatus(channel), status[size_t(channel)]);
          EXPECT_EQ(sound.PlayedSeconds(channel), played[size_t(channel)]);
        }
      }
      after[refused ? 1 : 0] = Save("after.svd");
      later[refused ? 1 : 0] = PlayLater(150);
      EXPECT_FALSE(ErrorRaised);
    }
    EXPECT_TRUE(after[0] == after[1]);
    EXPECT_TRUE(later[0] == later[1]) << Difference(later[0], later[1]);
  }

  std::unique_ptr<TKSAX7> ksax_;
  TSystemData config_;
};

} // namespace vel::test
