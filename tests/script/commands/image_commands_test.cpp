/*
 * Tests the image commands on an image object "pic". They cover loading and load errors, the pixel
 * budget, setters paired with their queries, the anchored position, motions of ".b" files, cursor
 * images, and objects of another presentation kind. Start builds the host with the given
 * factories, writes a 9 x 4 bitmap, declares and selects "pic", and clears the error log. Each
 * test therefore sees only its own errors. Queries answer into ResultInt and ResultStr, which are
 * read back through Results and Value.
 */
#include "base/budget.h"
#include "imaging/animation/animation_bmp.h"
#include "objects/image_lib.h"
#include "script/commands/script_image.h"
#include "support/abmp_writer.h"
#include "script/commands/command_test.h"

namespace vel {
namespace {

using test::BmpFile;
using test::Strings;

// An image object "pic" selected, a 9 x 4 "face.bmp" in the game folder.
class ImageCommands : public test::CommandTest {
protected:
  void SetUp() override { Start({}); }

  // Called from SetUp with default factories, and again by the foreign-presentation test to
  // restart the host with other factories.
  void Start(TObjectFactories factories) {
    StartHost(std::move(factories));
    Write("face.bmp", BmpFile(9, 4));
    Run("\\var,img,pic");
    Run("\\scp,pic");
    ResetErrorLog();
  }
  TImageLib& Image() { return Presentation<TImageLib>("pic"); }
};

TEST_F(ImageCommands, LoadsFilesAndReportsFailures) {
  Run("\\l,\"face.bmp\"");
  EXPECT_EQ(Errors(), Strings{});
  Run("\\?l");
  // After a one-file load, "\?l" answers the file name and an empty second name.
  EXPECT_EQ(Results("ResultStr", 2), (Strings{"face.bmp", ""}));
  Run("\\?wh");
  EXPECT_EQ(Results("ResultInt", 2), (Strings{"9", "4"}));

  // The error message names both given files, joined by a colon.
  Run("\\l,\"gone.bmp\",\"face.bmp\"");
  const Strings errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  const std::string expected = Sjis("\\l：画像にロードに失敗：gone.bmp:face.bmp");
  EXPECT_NE(errors[0].find(expected), std::string::npos) << errors[0];

  // After "\fr", "\?l" reports the fill as "rect" plus its arguments, in the place of a file name.
  Run("\\fr,1,2,30,40,$ff00ff00");
  Run("\\?l");
  EXPECT_EQ(Value("ResultStr[0]"), "rect,1,2,30,40,$ff00ff00");
}

// A picture, or a picture of a ".b" file, that the pixel budget has no room
// for fails the load with the load error, which says why.
TEST_F(ImageCommands, LoadsPastThePixelBudgetSaySo) {
  Write("big.bmp", BmpFile(256, 256));
  test::TABMPSpec spec;
  spec.width = 256;
  spec.height = 256;
  // One motion with one default layer, whose picture is the same 256 x 256 bitmap, so the ".b"
  // file reaches the budget through its embedded picture.
  spec.motions.push_back({"main", {test::TABMPLayerSpec{}}});
  const std::string big = BmpFile(256, 256);
  spec.pictures.push_back({"p0", 0, test::Bytes(big.begin(), big.end())});
  const test::Bytes layered = test::WriteABMP(spec);
  Write("layered.b", std::string(layered.begin(), layered.end()));

  const int64_t limit = BudgetLimit(TBudgetKind::Pixels);
  // The limit leaves 64 * 1024 = 65536 above what is in use, and both loads of a 256 x 256 picture
  // are expected to be refused.
  SetBudgetLimit(TBudgetKind::Pixels, BudgetInUse(TBudgetKind::Pixels) + 64 * 1024);
  for (const char* name : {"big.bmp", "layered.b"}) {
    ResetErrorLog();
    Run(std::string("\\l,\"") + name + "\"");
    const Strings errors = Errors();
    ASSERT_EQ(errors.size(), 1u) << name;
    const std::string expected = Sjis("\\l：画像にロードに失敗：") + name + " (over the memory budget)";
    EXPECT_NE(errors[0].find(expected), std::string::npos) << errors[0];
  }
  // The limit is read and set through free functions, so the old value is put back for the tests
  // that follow.
  SetBudgetLimit(TBudgetKind::Pixels, limit);
}

TEST_F(ImageCommands, SettersAndTheirQueries) {
  struct Case {
    const char* set;
    const char* query;
    Strings ints;
  };
  // Read as written: "\tmp,300" reads back 44 (300 - 256), a bare "\in" or "\out," reads 255, and
  // "\d" is checked through "\?e". The "\lst" and "\lsk" rows set and query with different
  // indexes, -1 with 300 and 0 with -5, and still read back the stored value.
  const Case cases[] = {
      {"\\alg,1,2", "\\?alg", {"1", "2"}},
      {"\\mm,0", "\\?mm", {"0"}},
      {"\\sp,3,-4", "\\?sp", {"3", "-4"}},
      {"\\tmp,300", "\\?tmp", {"44"}},
      {"\\sc,5", "\\?sc", {"5"}},
      {"\\dc,7", "\\?dc", {"7"}},
      {"\\in,6", "\\?in", {"6"}},
      {"\\in", "\\?in", {"255"}},
      {"\\out,2", "\\?out", {"2"}},
      {"\\out,", "\\?out", {"255"}},
      {"\\a,80,0", "\\?a", {"80"}},
      {"\\e", "\\?e", {"1"}},
      {"\\d", "\\?e", {"0"}},
      {"\\ui,4,5,6", "\\?ui", {"4", "5", "6"}},
      {"\\lst,3,70", "\\?lst,3", {"70"}},
      {"\\lst,-1,9", "\\?lst,300", {"9"}},
      {"\\lsk,0,120", "\\?lsk,-5", {"120"}},
  };
  for (const Case& c : cases) {
    Run(c.set);
    Run(c.query);
    EXPECT_EQ(Results("ResultInt", int(c.ints.size())), c.ints) << c.set;
  }
  Run("\\us,\"a\",\"b\"");
  Run("\\?us");
  EXPECT_EQ(Results("ResultStr", 3), (Strings{"a", "b", ""}));
  Run("\\flt,15,\"mono\"");
  Run("\\flt,16,\"lost\"");
  Run("\\?flt,15");
  EXPECT_EQ(Value("ResultStr[0]"), "mono");
  EXPECT_EQ(Errors(), Strings{});
  Run("\\ds,1,2,3,4");
  Run("\\ss,5,6,7,8");
  Run("\\sc,16");
  Run("\\dc,-1");
  // The four commands together log exactly two errors.
  EXPECT_EQ(Errors().size(), 2u);
  Run("\\?sc");
  EXPECT_EQ(Value("ResultInt[0]"), "5"); // unchanged by the refused channel
}

TEST_F(ImageCommands, PositionQueryReportsTheAnchoredPoint) {
  Run("\\l,\"face.bmp\"");
  Run("\\alg,1,2");
  Run("\\p,100,50,7,0");
  Run("\\?p");
  // With alignment 1,2 on the 9 x 4 image, x is 100 - 9/2 = 96 and y is 50 - 4 = 46. The object
  // itself keeps X at 100.
  EXPECT_EQ(Results("ResultInt", 3), (Strings{"96", "46", "7"}));
  EXPECT_EQ(Image().X(), 100);
}

TEST_F(ImageCommands, MotionsByIndexOrName) {
  test::TABMPSpec spec;
  spec.width = 4;
  spec.height = 4;
  for (const char* name : {"main", "walk", "*Enable"}) spec.motions.push_back({name, {}});
  const test::Bytes bytes = test::WriteABMP(spec);
  Write("walker.b", std::string(bytes.begin(), bytes.end()));
  Run("\\l,\"walker.b\"");
  // "WALK" finds "walk" whatever its case, at motion index 1.
  Run("\\m,\"WALK\"");
  Run("\\?m");
  EXPECT_EQ(Value("ResultInt[0]"), "1");
  EXPECT_EQ(Value("ResultStr[0]"), "walk");
  Run("\\m,2");
  Run("\\?m");
  EXPECT_EQ(Value("ResultStr[0]"), "*Enable");
  // "\i" clears the loaded file name.
  Run("\\i");
  Run("\\?l");
  EXPECT_EQ(Value("ResultStr[0]"), "");
}

TEST_F(ImageCommands, CursorsReachTheScriptsImages) {
  auto cursor = std::make_unique<TScriptImageLib>();
  TImageLib& image = cursor->Image();
  // Only the first cursor image is given; the second is null.
  host_->Script().SetCursorImages(std::move(cursor), nullptr);
  Run("\\scp,csr");
  Run("\\p,10,20,3,0");
  EXPECT_EQ(image.X(), 10);
  EXPECT_EQ(Errors(), Strings{});
  // The system cursor keeps its stand-in: a logged error, no crash.
  Run("\\scp,scsr");
  Run("\\p,1,2,3,0");
  EXPECT_EQ(Errors().size(), 1u);
}

TEST_F(ImageCommands, ObjectOfAnotherPresentationIsLoggedNotCast) {
  // The host is restarted with factories that make another presentation type, and "\p" logs one
  // error.
  Start(test::ForeignPresentations());
  Run("\\p,1,2,3,0");
  EXPECT_EQ(Errors().size(), 1u);
}

} // namespace
} // namespace vel
