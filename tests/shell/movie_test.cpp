#include "base/error_log.h"
#include "devices/direct_show_player.h"
#include "shell/engine_fixture.h"
#include "support/movie_writer.h"

#include <string>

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

} // namespace
} // namespace vel::test
