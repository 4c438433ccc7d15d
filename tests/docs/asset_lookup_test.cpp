#include "imaging/image/argb_image.h"
#include "shell/engine_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace vel::test {
namespace {

namespace fs = std::filesystem;

// Where a game's loose files are found: in the game folder itself, not in its
// GameData folder beside the packs; scripts only in packs.
class AssetLookup : public EngineTest {
protected:
  void WriteBmp(const fs::path& file) {
    fs::create_directories(file.parent_path());
    TARGB8888 image;
    image.SetSize(8, 8);
    TMemoryStream bytes;
    image.SaveToStream(&bytes);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.Bytes().data()), static_cast<std::streamsize>(bytes.Bytes().size()));
  }
  // Runs a StartUp.s that runs `setup`, loads the picture and then marks its end;
  // the error lines.
  std::vector<std::string> LoadPicture(const std::string& name, const std::string& setup = "") {
    Boot({{"StartUp.s", "@@reset\n@@top\n" + setup + "\\var,img,a\n\\scp,a\n\\l,\"" + name +
                            "\"\n\\gvar,int,end\n\\cal,end=1\n\\clk\n"}});
    Frames(3);
    std::vector<std::string> errors;
    for (const std::string& line : ErrorLogLines())
      if (line.rfind("[ERROR]", 0) == 0) errors.push_back(SjisToUtf8(line).value_or(line));
    return errors;
  }
};

TEST_F(AssetLookup, ALooseFileIsFoundInTheGameFolder) {
  WriteBmp(folder_.Path() / "bg" / "loose.bmp");
  EXPECT_EQ(LoadPicture("bg\\loose.bmp"), std::vector<std::string>{});
  EXPECT_EQ(Text("end"), "1");
}

TEST_F(AssetLookup, ALooseFileInGameDataIsNotFound) {
  WriteBmp(folder_.Path() / "GameData" / "bg" / "loose.bmp");
  EXPECT_EQ(LoadPicture("bg\\loose.bmp"), std::vector<std::string>{"[ERROR]:\\l：画像にロードに失敗：bg\\loose.bmp"});
}

TEST_F(AssetLookup, ANameThatClimbsIsNeverReadHoweverItIsSpelled) {
  // A climbing name clamped at the game folder would read this file.
  WriteBmp(folder_.Path() / "x.bmp");
  WriteBmp(folder_.Path() / "bg" / "dawn.bmp");
  WriteBmp(folder_.Path() / "表.." / "x.bmp");
  const struct {
    std::string name;
    bool read;
  } cases[] = {
      {"\\bg\\dawn.bmp", true},
      {"bg\\..\\x.bmp", true},
      {"bg/./../x.bmp", true},
      {"..\\x.bmp", false},
      {".\\..\\x.bmp", false},
      {"./../x.bmp", false},
      {"bg\\..\\..\\x.bmp", false},
      {"bg\\.\\..\\..\\x.bmp", false},
      {"C:\\x.bmp", false},
      {"C:\\..\\x.bmp", false},
      // The second byte of 表 is "\": the name is x.bmp in the folder "表..".
      {"表..\\x.bmp", true},
      {"表..\\..\\..\\x.bmp", false},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> expected =
        c.read ? std::vector<std::string>{} : std::vector<std::string>{"[ERROR]:\\l：画像にロードに失敗：" + c.name};
    EXPECT_EQ(LoadPicture(c.name), expected) << c.name;
  }
}

// A search path goes in front of the name before ".." is counted: "sub\..\x.bmp"
// stays inside the game folder, "sub\..\..\x.bmp" does not.
TEST_F(AssetLookup, ASearchPathIsPutInFrontBeforeTheClimbIsCounted) {
  WriteBmp(folder_.Path() / "x.bmp");
  const std::string path = "\\scp,path\n\\a,\"sub\"\n";
  EXPECT_EQ(LoadPicture("..\\x.bmp", path), std::vector<std::string>{});
  EXPECT_EQ(Text("end"), "1");
  EXPECT_EQ(LoadPicture("..\\..\\x.bmp", path),
            std::vector<std::string>{"[ERROR]:\\l：画像にロードに失敗：..\\..\\x.bmp"});
}

// errors.md: a picture that cannot be decoded fails as a missing one does.
TEST_F(AssetLookup, APictureThatIsNotItsFormatFailsAsAMissingOne) {
  std::ofstream(folder_.Path() / "bad.png", std::ios::binary) << "not a PNG";
  EXPECT_EQ(LoadPicture("bad.png"), std::vector<std::string>{"[ERROR]:\\l：画像にロードに失敗：bad.png"});
}

TEST_F(AssetLookup, AScriptIsNeverReadAsALooseFile) {
  std::ofstream(folder_.Path() / "other.s", std::ios::binary) << "@@there\n\\clk\n";
  Boot({{"StartUp.s", "@@reset\n@@top\n\\sub,\"@@there\",\"other.s\"\n\\clk\n"}});
  Frames(3);
  ASSERT_FALSE(ErrorLogLines().empty());
  EXPECT_EQ(SjisToUtf8(ErrorLogLines().front()).value_or(""), "[ERROR]:ScriptLoad:指定されたファイルが見つかりません:other.s");
}

} // namespace
} // namespace vel::test
