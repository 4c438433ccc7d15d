/*
 * Runs the velskin command-line tool in a temporary picture folder and checks both what it prints
 * and the animation files it writes. Run builds a shell command that changes into the folder,
 * launches the tool and redirects its output to two files, then returns the exit status and both
 * texts. Serve and PixelAt then load a written file through the data-access hooks into a
 * TButtonLib or TMessageLib and render it alone on an 80 by 40 black frame to check pixel colours.
 */
#include "base/data_access.h"
#include "imaging/draw/draw_list.h"
#include "imaging/abmp_fixtures.h"
#include "objects/controls/button_lib.h"
#include "objects/fake_text_slots.h"
#include "platform/png_writer.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace vel::test {
namespace {

namespace fs = std::filesystem;

struct TToolRun {
  // Stays -1 unless the tool exited normally.
  int status = -1;
  std::string out, err;
};

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The skin tool (build/velskin), run from a game maker's picture folder:
// pictures of one colour each, made as PNG files, and what the tool leaves.
class SkinTool : public ::testing::Test {
protected:
  SkinTool() {
    fs::create_directories(Folder());
    Picture("red.png", 40, 20, 0xFFFF0000);
    Picture("green.png", 40, 20, 0xFF00FF00);
    Picture("blue.png", 40, 20, 0xFF0000FF);
    Picture("grey.png", 60, 30, 0xFF808080);
    Picture("small.png", 30, 20, 0xFF808080);
    // A PNG name with text inside, so the tool must fail on reading this file rather than on
    // finding it.
    dir_.Write("pictures/notes.png", "not a picture");
  }
  ~SkinTool() override {
    // Serve may have installed hooks that capture this, so they are removed before it is
    // destroyed.
    SetOpenHook(nullptr);
    SetExistsHook(nullptr);
  }

  fs::path Folder() const { return dir_.Path() / "pictures"; }
  void Picture(const std::string& name, int32_t width, int32_t height, uint32_t colour) {
    const std::vector<uint32_t> pixels(size_t(width) * size_t(height), colour);
    ASSERT_TRUE(WritePng(Folder() / name, pixels.data(), width, height));
  }
  std::set<std::string> Files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(Folder())) names.insert(entry.path().filename().string());
    return names;
  }
  TToolRun Run(const std::string& arguments) {
    const fs::path tool = fs::path(VEL_BINARY_DIR) / "velskin";
    // The arguments go in unquoted so the shell splits them into words, while paths are wrapped in
    // single quotes.
    const std::string command = "cd '" + Folder().string() + "' && '" + tool.string() + "' " + arguments + " >'" +
                                (dir_.Path() / "out.txt").string() + "' 2>'" + (dir_.Path() / "err.txt").string() + "'";
    const int status = std::system(command.c_str());
    // Anything but a normal exit is reported as status -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(dir_.Path() / "out.txt"),
            ReadText(dir_.Path() / "err.txt")};
  }
  // Serves a file the tool wrote under its own name through data access.
  void Serve(const std::string& name) {
    std::ifstream in(Folder() / name, std::ios::binary);
    files_[name] = Bytes(std::istreambuf_iterator<char>(in), {});
    // files_ keeps every served file, and each call reinstalls hooks that read from the whole map.
    SetOpenHook([this](const std::string& path) -> std::unique_ptr<TMemoryStream> {
      const auto it = files_.find(path);
      return it == files_.end() ? nullptr : std::make_unique<TMemoryStream>(it->second);
    });
    SetExistsHook([this](const std::string& path) { return files_.contains(path); });
  }
  // The window (or button) drawn alone at (0, 0) on a black 80 x 40 frame.
  uint32_t PixelAt(TMessageLib& window, int32_t x, int32_t y) {
    frame_.SetSize(80, 40);
    TARGB8888CellDraw list;
    list.ResizeToImage(&frame_);
    window.Draw(&list, 1, 0, 0);
    list.Render(0xFF000000, false, INT_MAX);
    // The first Render argument is the opaque black the frame starts from, and any pixel the
    // window leaves uncovered keeps it.
    return frame_.Store()->Row(y)[x];
  }

  TTempDir dir_;
  TBoxTextSlots slots_;
  CacheScope caches_;
  std::map<std::string, Bytes> files_;
  TARGB8888 frame_;
};

TEST_F(SkinTool, HelpAndWrongArgumentsShowTheUsageAndWriteNothing) {
  const std::set<std::string> before = Files();
  const TToolRun help = Run("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: velskin", 0), 0u) << help.out;
  EXPECT_EQ(help.err, "");
  // --help wins even after an otherwise complete set of arguments.
  EXPECT_EQ(Run("button red.png green.png blue.png b.b --help").status, 0);

  struct Case {
    const char* arguments;
    int status;
  };
  // Status 2 marks malformed arguments and prints the usage. Status 1 marks a failure while
  // working: a text area past the 60-wide picture, a missing or unreadable picture, pictures of
  // different sizes, or an output path under a file.
  const Case cases[] = {
      {"", 2},
      {"picture red.png out.b", 2},
      {"button red.png green.png out.b", 2},
      {"button red.png green.png blue.png out.png", 2},
      {"window grey.png out.b", 2},
      {"window grey.png out.b --text 1,2,3", 2},
      {"window grey.png out.b --text 10,10,5,20", 2},
      {"window grey.png out.b --text 0,0,10,10 --text 0,0,10,10", 2},
      {"window grey.png out.b --txt 0,0,10,10", 2},
      {"window grey.png out.b --text", 2},
      {"window grey.png out.b --text 0,0,61,10", 1},
      {"window missing.png out.b --text 0,0,10,10", 1},
      {"window notes.png out.b --text 0,0,10,10", 1},
      {"button red.png green.png small.png out.b", 1},
      {"button red.png green.png blue.png red.png/out.b", 1},
  };
  for (const Case& c : cases) {
    const TToolRun run = Run(c.arguments);
    EXPECT_EQ(run.status, c.status) << c.arguments;
    EXPECT_EQ(run.out, "") << c.arguments;
    EXPECT_NE(run.err.find("velskin: "), std::string::npos) << c.arguments;
    EXPECT_EQ(run.err.find("usage: velskin") != std::string::npos, c.status == 2) << c.arguments << "\n" << run.err;
  }
  // No case, even a failing one, leaves a file behind.
  EXPECT_EQ(Files(), before);
}

TEST_F(SkinTool, AButtonShowsItsThreePicturesAndItsTextOnlyWithATextArea) {
  ASSERT_EQ(Run("button red.png green.png blue.png text.b --text 4,2,36,18").status, 0);
  ASSERT_EQ(Run("button red.png green.png blue.png plain.b").status, 0);
  for (const bool withText : {true, false}) {
    SCOPED_TRACE(withText ? "with a text area" : "without one");
    const std::string name = withText ? "text.b" : "plain.b";
    Serve(name);
    TButtonLib button;
    ASSERT_TRUE(button.LoadFile(name));
    button.Show();
    // Both buttons get the same text area at run time, so only the file decides whether the text
    // is drawn.
    button.SetTextRect(4, 2, 36, 18);
    button.SetText("ab");
    button.Update(255, 16);
    EXPECT_EQ(button.GetMotionName(), "*OffMouse");
    EXPECT_EQ(PixelAt(button, 1, 1), 0xFFFF0000u) << "normal";
    EXPECT_EQ(PixelAt(button, 5, 3), withText ? 0xFFFFFFFFu : 0xFFFF0000u) << "the text";

    // (39, 19) is the last pixel of the 40 by 20 picture, and (40, 10) is just past it.
    button.MouseMove(255, 39, 19);
    button.Update(255, 16);
    EXPECT_EQ(PixelAt(button, 1, 1), 0xFF00FF00u) << "under the pointer";
    button.MouseMove(255, 40, 10);
    button.Update(255, 16);
    EXPECT_EQ(PixelAt(button, 1, 1), 0xFFFF0000u) << "the pointer gone";

    EXPECT_FALSE(button.Click(255, 40, 10)) << "the picture is the hit area";
    ASSERT_TRUE(button.Click(255, 0, 0));
    button.Update(255, 16);
    EXPECT_EQ(PixelAt(button, 1, 1), 0xFF0000FFu) << "pressed";
    // The text stays white over the pressed picture.
    EXPECT_EQ(PixelAt(button, 5, 3), withText ? 0xFFFFFFFFu : 0xFF0000FFu) << "the text, pressed";
  }
}

TEST_F(SkinTool, AWindowDrawsItsTextInItsTextArea) {
  ASSERT_EQ(Run("window grey.png window.b --text 10,5,50,25").status, 0);
  EXPECT_EQ(Files().count("window.b"), 1u);
  Serve("window.b");
  TMessageLib window;
  ASSERT_TRUE(window.LoadFile("window.b"));
  window.SetTextRect(10, 5, 50, 25);
  window.Show();
  window.SetText("[s,8,8]ab");
  window.Update(255, 1000);
  EXPECT_EQ(PixelAt(window, 1, 1), 0xFF808080u) << "the frame";
  // (11, 6) is just inside the text area, whose corner is at (10, 5).
  EXPECT_EQ(PixelAt(window, 11, 6), 0xFFFFFFFFu) << "the text";
  EXPECT_EQ(PixelAt(window, 17, 12), 0xFFFFFFFFu) << "its second letter";
  EXPECT_EQ(PixelAt(window, 11, 20), 0xFF808080u) << "below the text";
  EXPECT_EQ(PixelAt(window, 30, 6), 0xFF808080u) << "after the text";
  // The 60 by 30 window leaves (70, 35) at the frame's black.
  EXPECT_EQ(PixelAt(window, 70, 35), 0xFF000000u) << "outside the window";
}

} // namespace
} // namespace vel::test
