#include "base/error_log.h"
#include "devices/direct_show_player.h"
#include "devices/ksax7.h"
#include "objects/dialogs/text_dialog.h"
#include "shell/demo_run.h"
#include "shell/engine_fixture.h"
#include "support/movie_writer.h"
#include "support/ogg_fixture.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vel::test {
namespace {

// A clip of 75 pictures of 80 x 60 at 25 a second, green rising by 2 a
// picture, in the game's movie folder. Without sound its container gives the
// time of the last picture, 2960 ms, as its length.
class EngineMovie : public EngineTest {
protected:
  EngineMovie() {
    TMovieSpec spec;
    spec.width = 80;
    spec.height = 60;
    spec.frames = 75;
    spec.sound = false;
    spec.pixel = [](int frame, int, int) { return 0xC00000u | static_cast<uint32_t>(frame * 2) << 8; };
    std::filesystem::create_directories(folder_.Path() / "GameData" / "movie");
    EXPECT_TRUE(WriteMovie(folder_.Path() / "GameData" / "movie" / "clip.mkv", spec));
  }
  uint32_t FramePixel(int x, int y) const { return device_.Frame()[static_cast<size_t>(y) * 800 + x]; }
  int32_t Int(const std::string& expression) { return engine_->GameScript().Evaluate(expression).integer; }
  static std::string Script(const std::string& lines) {
    return "@@reset\n@@top\n\\scp,show\n" + lines + "\n\\clk\n";
  }
};

TEST_F(EngineMovie, CommandsAndTheirQueries) {
  struct Case {
    const char* lines;
    const char* expression; // read after the lines
    const char* answer;
  };
  const Case cases[] = {
      {"\\l,\"clip.mkv\"\n\\?l", "ResultStr[0]", "clip.mkv"},
      {"\\l,\"clip.mkv\"\n\\?ss", "ResultInt[0]", "80"},
      {"\\l,\"clip.mkv\"\n\\?ss", "ResultInt[1]", "60"},
      {"\\l,\"clip.mkv\"\n\\tt", "ResultInt[0]", "2960"},
      {"\\l,\"clip.mkv\"\n\\?p", "ResultInt[0]", "0"},
      {"\\l,\"clip.mkv\"\n\\p\n\\?p", "ResultInt[0]", "2"},
      {"\\l,\"clip.mkv\"\n\\p\n\\s\n\\?p", "ResultInt[0]", "1"},
      {"\\l,\"clip.mkv\"\n\\p\n\\i\n\\?p", "ResultInt[0]", "0"},
      {"\\l,\"clip.mkv\"\n\\v,128\n\\?v", "ResultStr[0]", "128"},
      {"\\l,\"clip.mkv\"\n\\v,400\n\\?v", "ResultInt[0]", "255"},
      {"\\l,\"clip.mkv\"\n\\pp,12,34\n\\?pp", "ResultInt[0]", "12"},
      {"\\l,\"clip.mkv\"\n\\pp,12,34\n\\?pp", "ResultInt[1]", "34"},
      {"\\l,\"clip.mkv\"\n\\ss,160,0\n\\?ss", "ResultInt[0]", "160"},
      {"\\l,\"clip.mkv\"\n\\ss,160,0\n\\?ss", "ResultInt[1]", "1"},
      {"\\l,\"clip.mkv\"\n\\sk,1500\n\\?sk", "ResultInt[0]", "1500"},
      {"\\l,\"clip.mkv\"\n\\sk,9000\n\\?sk", "ResultInt[0]", "2960"},
      {"\\l,\"missing.mkv\"\n\\?p", "ResultInt[0]", "0"},
      {"\\l,\"..\\GameData\\movie\\clip.mkv\"\n\\?l", "ResultStr[0]", ""},
  };
  for (const Case& c : cases) {
    Boot({{"StartUp.s", Script(c.lines)}});
    Frames(6);
    EXPECT_EQ(Text(c.expression), c.answer) << c.lines;
    const bool refused = std::string(c.lines).find("clip.mkv\"") == std::string::npos ||
                         std::string(c.lines).find("..") != std::string::npos;
    EXPECT_EQ(ErrorLogLines().empty(), !refused) << c.lines;
  }
}

TEST_F(EngineMovie, DecoderOffMakesLoadSilentAndTheMovieFinished) {
  SystemConfig.MovieDecoder = 0;
  Boot({{"StartUp.s", Script("\\l,\"clip.mkv\"\n\\p\n\\?p")}});
  Frames(3);
  EXPECT_EQ(Int("ResultInt[0]"), 0);
  EXPECT_TRUE(ErrorLogLines().empty());
  EXPECT_FALSE(ErrorRaised);
}

TEST_F(EngineMovie, PlayingMovieIsPresentedInItsRectangleAndEnds) {
  Boot({{"StartUp.s", "@@reset\n@@top\n\\scp,eff\n\\bg,255\n\\scp,show\n\\l,\"clip.mkv\"\n\\pp,100,50\n\\p\n\\clk\n"}});
  Frames(3);
  EXPECT_EQ(engine_->GameScript().Movie().Player()->GetState(), kMovieStateRunning);
  EXPECT_EQ(FramePixel(100, 50) & 0xFFFF0000u, 0xFFC00000u);
  EXPECT_EQ(FramePixel(179, 109) & 0xFFFF0000u, 0xFFC00000u);
  EXPECT_EQ(FramePixel(99, 50), 0xFF0000FFu) << "the scene shows around the movie";
  Frames(200);
  EXPECT_EQ(engine_->GameScript().Movie().Player()->GetState(), kMovieStateStopped);
}

// A movie covering the screen keeps the objects recording; they are rebuilt when it ends.
TEST_F(EngineMovie, FullScreenMovieRecordsObjectsAndRestoresThemAfter) {
  Boot({{"StartUp.s", "@@reset\n@@top\n\\scp,show\n\\l,\"clip.mkv\"\n\\ss,800,600\n\\p\n\\wait,200\n"
                      "\\var,img,box\n\\scp,box\n\\l,\"rect,0,0,40,40,$ff00ff00\"\n\\p,0,0,0,0\n\\e\n\\clk\n"}});
  Frames(20);
  EXPECT_EQ(SystemConfig.RecordOnly, 1);
  EXPECT_EQ(FramePixel(10, 10) & 0xFFFF0000u, 0xFFC00000u) << "the movie covers the screen";
  Frames(200);
  EXPECT_EQ(SystemConfig.RecordOnly, 0);
  EXPECT_EQ(FramePixel(10, 10), 0xFF00FF00u) << "the picture loaded under the movie shows after it";
}

// A dialog the script opens once the movie is over shows over the scene, not
// over the movie's last picture, however the movie went.
TEST_F(EngineMovie, DialogAfterAMovieOpensOverTheScene) {
  struct Case {
    const char* name;
    const char* lines; // from loading the movie up to the dialog
    int x, y;          // a point of the movie's picture
  };
  const Case cases[] = {
      {"ended", "\\ss,800,600\n\\p\n@@w\n\\wait,50\n\\?p\n\\if,ResultInt[0]==2\n\\go,\"@@w\"\n\\fi\n", 400, 300},
      {"skipped", "\\ss,800,600\n\\p\n\\wait,500\n\\i\n", 400, 300},
      {"skipped in its rectangle", "\\pp,100,50\n\\p\n\\wait,500\n\\i\n", 120, 70},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    uint32_t shown = 0;
    TScriptedForm<TTextInputModel> dialog({[&](TTextInputModel&) {
      shown = FramePixel(c.x, c.y);
      return 0;
    }});
    Boot({{"StartUp.s", std::string("@@reset\n\\scp,eff\n\\bg,255\n@@top\n\\scp,show\n\\l,\"clip.mkv\"\n") + c.lines +
                            "\\scp,dlg\n\\i\n\\e\n\\clk\n"}});
    Frames(10);
    ASSERT_EQ(FramePixel(c.x, c.y) & 0xFFFF0000u, 0xFFC00000u) << "the movie plays";
    Frames(200);
    ASSERT_EQ(dialog.Opened(), 1);
    EXPECT_EQ(shown, 0xFF0000FFu) << std::hex << shown;
  }
}

} // namespace
} // namespace vel::test

namespace vel::test {
namespace {

// The sample game's opening movie, made by our movie tool at build time,
// played full screen by the engine with its sound on a headless device.
class DemoOpeningMovie : public EngineTest {
protected:
  DemoOpeningMovie() {
    SystemConfig.ScreenWidth = 640;
    SystemConfig.ScreenHeight = 480;
    SystemConfig.FPSLimit = 60;
    std::filesystem::create_directories(folder_.Path() / "GameData" / "movie");
    std::filesystem::copy_file(test::DemoAsBuilt() / "GameData" / "movie" / "opening.mkv",
                               folder_.Path() / "GameData" / "movie" / "opening.mkv");
  }
  // Plays the movie for `frames` frames from a fresh engine and sound device;
  // the hash of every presented frame.
  std::vector<uint64_t> Play(int frames, const std::filesystem::path& wav) {
    std::vector<uint64_t> hashes;
    {
      TKSAX7 ksax(TSoundBackend::Headless, wav);
      ksax.ChannelCount = 16;
      EXPECT_TRUE(ksax.Initialize());
      pack_.SetSound(&ksax);
      Boot({{"StartUp.s", "@@reset\n@@top\n\\scp,show\n\\l,\"opening.mkv\"\n\\ss,640,480\n\\p\n\\clk,3100\n\\i\n\\clk\n"}});
      for (int i = 0; i < frames; ++i) {
        Frames(1);
        ksax.Device()->Pump();
        uint64_t hash = 1469598103934665603ull;
        for (uint32_t pixel : device_.Frame()) hash = (hash ^ pixel) * 1099511628211ull;
        hashes.push_back(hash);
      }
      engine_.reset();
      pack_.SetSound(nullptr);
    }
    return hashes;
  }
  uint32_t FramePixel(int x, int y) const { return device_.Frame()[static_cast<size_t>(y) * 640 + x]; }
};

TEST_F(DemoOpeningMovie, PlaysFullScreenWithItsToneTheSameWayTwice) {
  const auto wav = folder_.Path() / "opening.wav";
  const std::vector<uint64_t> first = Play(90, wav);
  // About 1.5 s in (picture 37 of 75) the disc is half way across: its light
  // colour at its centre, scaled from 320 x 240 to the whole screen.
  const int discX = (40 + 37 * (320 - 80) / 74) * 2;
  const uint32_t disc = FramePixel(discX, 240);
  EXPECT_GT(int(disc >> 16 & 255), 200) << std::hex << disc;
  EXPECT_GT(int(disc >> 8 & 255), 150) << std::hex << disc;
  EXPECT_NE(FramePixel(10, 10) & 0xFFFFFFu, 0u) << "the movie covers the corner";
  const std::vector<int16_t> samples = ReadWavSamples(wav);
  ASSERT_GT(samples.size(), 2u * 44100);
  // 523 Hz: about 1046 sign changes a second in the left channel.
  int crossings = 0;
  for (size_t i = 2 * 22050 + 2; i < 2 * 44100; i += 2)
    if ((samples[i - 2] < 0) != (samples[i] < 0)) ++crossings;
  EXPECT_NEAR(crossings, 523, 20) << "half a second of the tone";
  EXPECT_EQ(Play(90, folder_.Path() / "again.wav"), first);
}

} // namespace
} // namespace vel::test
