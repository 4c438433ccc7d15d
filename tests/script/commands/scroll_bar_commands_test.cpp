/*
 * Tests the scroll-bar commands on a TImageScrollBar "sb". They cover loading the bar and thumb,
 * setters with their queries, value changes, clicks while waiting on buttons, and which changed
 * bar is stored into the results. The factory makes only scroll bars. Start writes a 100 x 10 bar
 * and a 10 x 20 thumb, declares and selects "sb", and clears the errors. Image settings sent to
 * the object are applied to both the bar image and the thumb.
 */
#include "objects/controls/image_scroll_bar.h"
#include "script/commands/command_test.h"

namespace vel {
namespace {

using test::BmpFile;
using test::Strings;

// A headless host that makes scroll bars, a bar object "sb" selected, a
// 100 x 10 bar and a 10 x 20 thumb in the game folder.
class ScrollBarCommands : public test::CommandTest {
protected:
  void SetUp() override {
    TObjectFactories factories;
    factories.Presentation = [](TVelScript&, ObjectKind kind) -> std::unique_ptr<TPresentationObject> {
      if (kind == ObjectKind::ScrollBar) return std::make_unique<TImageScrollBar>();
      return nullptr;
    };
    Start(std::move(factories));
  }
  void Start(TObjectFactories factories) {
    StartHost(std::move(factories));
    Write("bar.bmp", BmpFile(100, 10));
    Write("thumb.bmp", BmpFile(10, 20));
    Run("\\var,bar,sb");
    Run("\\scp,sb");
    ResetErrorLog();
  }
  TImageScrollBar& Bar() { return Presentation<TImageScrollBar>("sb"); }
};

TEST_F(ScrollBarCommands, LoadTakesTheBarFirstAndTheThumbSecond) {
  Run("\\l,\"bar.bmp\",\"thumb.bmp\",0");
  EXPECT_EQ(Errors(), Strings{});
  EXPECT_EQ(Bar().BarFile(), "bar.bmp");
  EXPECT_EQ(Bar().ThumbFile(), "thumb.bmp");
  EXPECT_EQ(Bar().BarImage().GetWidth(), 100);
  EXPECT_EQ(Bar().Thumb().GetHeight(), 20);
  // 95 is 100 - 10 / 2: the track ends half a thumb width before the bar's end.
  EXPECT_EQ(Bar().TrackEnd(), 95); // along the bar's width
  Run("\\?l");
  EXPECT_EQ(Results("ResultStr", 2), (Strings{"bar.bmp", "thumb.bmp"}));

  Run("\\l,\"bar.bmp\",\"thumb.bmp\",1");
  EXPECT_EQ(Bar().Orientation(), TImageScrollBar::Vertical);
  EXPECT_EQ(Bar().TrackEnd(), 11); // the thumb is taller than the bar: start 10, end 10 + 1
  EXPECT_EQ(Bar().TrackStart(), 10);

  // The error names both files, joined by a colon.
  Run("\\l,\"gone.bmp\",\"thumb.bmp\",0");
  const Strings errors = Errors();
  ASSERT_EQ(errors.size(), 1u);
  const std::string expected = Sjis("\\l：画像にロードに失敗：gone.bmp:thumb.bmp");
  EXPECT_NE(errors[0].find(expected), std::string::npos) << errors[0];
}

TEST_F(ScrollBarCommands, SettersAndTheirQueries) {
  Run("\\l,\"bar.bmp\",\"thumb.bmp\",0");
  struct Case {
    const char* set;
    const char* query;
    Strings ints;
  };
  // Row by row: max 40; a value of 55 is clamped to 40; "\mv,0" leaves max at 40; a max of 10
  // pulls the value down to 10; and -3 is raised to 0.
  const Case cases[] = {
      {"\\p,10,20,3", "\\?p", {"10", "20", "3"}},
      {"\\mv,40", "\\?mv", {"40"}},
      {"\\v,55", "\\?v", {"40"}},
      {"\\mv,0", "\\?mv", {"40"}},
      {"\\mv,10", "\\?v", {"10"}},
      {"\\v,-3", "\\?v", {"0"}},
      {"\\e", "\\?e", {"1"}},
      {"\\d", "\\?e", {"0"}},
      {"\\in,6", "\\?in", {"6"}},
      {"\\out,2", "\\?out", {"2"}},
      {"\\sc,5", "\\?sc", {"5"}},
      {"\\dc,7", "\\?dc", {"7"}},
      {"\\ui,4,5", "\\?ui", {"4", "5"}},
  };
  for (const Case& c : cases) {
    Run(c.set);
    Run(c.query);
    EXPECT_EQ(Results("ResultInt", int(c.ints.size())), c.ints) << c.set;
  }
  Run("\\us,\"a\",\"b\"");
  Run("\\?us");
  EXPECT_EQ(Results("ResultStr", 3), (Strings{"a", "b", ""}));
  EXPECT_EQ(Errors(), Strings{});

  // Both images took the image settings.
  for (TImageLib* image : {&Bar().Thumb(), &Bar().BarImage()}) {
    EXPECT_EQ(image->EventMask(), 6);
    EXPECT_EQ(image->DrawMask(), 2);
    EXPECT_EQ(image->LipSyncChannel(), 5);
    EXPECT_EQ(image->SoundChannel(), 7);
  }
  EXPECT_EQ(Bar().BarImage().UserInts(), Bar().Thumb().UserInts());
  EXPECT_EQ(Bar().BarImage().UserTexts(), Bar().Thumb().UserTexts());
  EXPECT_EQ(Bar().BarImage().UserTexts().at(1), "b");
  // With the object at Z 3, the thumb reads 13.
  EXPECT_EQ(Bar().Thumb().Z(), 13);

  // Channel 16 is refused with one error, and the bar image keeps 5.
  Run("\\sc,16");
  EXPECT_EQ(Errors().size(), 1u);
  EXPECT_EQ(Bar().BarImage().LipSyncChannel(), 5);

  // "\i" brings max back to 100 and clears both file names.
  Run("\\i");
  Run("\\?mv");
  EXPECT_EQ(Value("ResultInt[0]"), "100");
  Run("\\?l");
  EXPECT_EQ(Results("ResultStr", 2), (Strings{"", ""}));
}

TEST_F(ScrollBarCommands, ValueCommandIsAChange) {
  Run("\\l,\"bar.bmp\",\"thumb.bmp\",0");
  Run("\\v,30");
  EXPECT_TRUE(Bar().Changed());
  // The track starts at 5 and spans 90 pixels (95 - 5). The thumb's left edge is 5 + 30 * 90 / 100
  // - 5 = 27, its center minus half its width.
  EXPECT_EQ(Bar().Thumb().X(), 5 + 30 * 90 / 100 - 5);
}

TEST_F(ScrollBarCommands, ClickOnTheBarWhileWaitingForButtonsSetsTheValue) {
  Run("\\l,\"bar.bmp\",\"thumb.bmp\",0");
  Run("\\p,100,50,0");
  Run("\\e");
  // The bar's hit area is set to its full 100 x 10 so the click lands on it.
  Bar().BarImage().SetHitSize(100, 10);
  Run("\\btn");
  // The click is 50 pixels into the bar at x 100, which gives value 50, and the thumb X is 100 + 5
  // + 50 * 90 / 100 - 5 = 145.
  host_->ClickAt(0, 150, 55);
  host_->Run(2, 16);
  EXPECT_EQ(Bar().Value(), 50);
  EXPECT_EQ(Bar().Thumb().X(), 145);
}

TEST_F(ScrollBarCommands, FirstChangedBarIsStoredWithItsValues) {
  // A second bar, "other", is changed first with five user ints and one text. Then "sb" is
  // changed, so both bars hold a change when StoreChangedBar runs.
  Run("\\var,bar,other");
  Run("\\scp,other");
  Run("\\ui,7,8,9,10,11");
  Run("\\us,\"x\"");
  Run("\\v,1");
  Run("\\scp,sb");
  Run("\\v,2");
  Run("\\ui,1");
  host_->Script().StoreChangedBar();
  EXPECT_EQ(Value("ResultObj[0]"), "0_sb,0"); // declared first
  EXPECT_EQ(Results("ResultInt", 2), (Strings{"1", "0"}));

  // Two updates retire the change on "sb", so the next store picks "other".
  Bar().Update(1, 16);
  Bar().Update(1, 16); // the change has been seen for one full update
  host_->Script().StoreChangedBar();
  EXPECT_EQ(Value("ResultObj[0]"), "0_other,0");
  EXPECT_EQ(Results("ResultInt", 5), (Strings{"7", "8", "9", "10", "0"}));
  EXPECT_EQ(Results("ResultStr", 2), (Strings{"x", ""}));

  TVelObjectDataCustom* other = host_->Script().Objects().Find("0_other,0");
  other->Update(1, 16);
  other->Update(1, 16);
  host_->Script().StoreChangedBar();
  // Once both changes are retired, the store leaves an empty object and a zero.
  EXPECT_EQ(Value("ResultObj[0]"), "");
  EXPECT_EQ(Value("ResultInt[0]"), "0");
}

TEST_F(ScrollBarCommands, ObjectOfAnotherPresentationIsLoggedNotCast) {
  Start(test::ForeignPresentations());
  // A bar made with another presentation type logs one error on "\v".
  Run("\\v,1");
  EXPECT_EQ(Errors().size(), 1u);
}

} // namespace
} // namespace vel
