/*
 * Drives TButtonLib through lock, click, check, text and save/load, plus the TObjectWidgets
 * accessors that reach a button wrapped in an object. Each test loads an in-memory animation whose
 * motions are named after the button states, so GetMotionName shows which state the button picked.
 * Clicks and moves take a code, matched against the event mask, and a point, matched against the
 * hit size. Update retires a click once a full update has passed, and the saved record ends in a
 * fixed-size flag block.
 */
#include "objects/controls/button_lib.h"

#include "base/data_access.h"
#include "imaging/abmp_fixtures.h"
#include "objects/drawable_objects.h"
#include "objects/controls/object_widgets.h"

#include <gtest/gtest.h>

#include <map>

namespace vel::test {
namespace {

// Buttons whose animation has the named motions, served through the
// data-access hook; the button is shown and hit over its 10 x 6 picture.
class ButtonTest : public ::testing::Test {
protected:
  ButtonTest() {
    // The hooks route data access to the files map, so LoadFile reads the fixture's bytes; the
    // destructor removes them before the map and this are gone.
    SetExistsHook([this](const std::string& path) { return files.contains(path); });
    SetOpenHook([this](const std::string& path) -> std::unique_ptr<TMemoryStream> {
      const auto it = files.find(path);
      return it == files.end() ? nullptr : std::make_unique<TMemoryStream>(it->second);
    });
  }
  ~ButtonTest() override {
    SetExistsHook(nullptr);
    SetOpenHook(nullptr);
  }

  void Load(TButtonLib& button, const std::vector<std::string>& motions) {
    TABMPSpec spec;
    spec.width = 10;
    spec.height = 6;
    // Every named motion gets one layer with keys at 0 and 1000, and all of them share one 10 by 6
    // picture.
    for (const std::string& name : motions) spec.motions.push_back({name, {Layer({Key(0), Key(1000)})}});
    spec.pictures.push_back({"p", 0, BmpBytes(10, 6, ~0u)});
    files["button.b"] = WriteABMP(spec);
    ASSERT_TRUE(button.LoadFile("button.b"));
    button.Show();
    // The hit size matches the picture, so x from 0 to 9 and y from 0 to 5 are inside.
    button.SetHitSize(10, 6);
  }
  static std::vector<std::string> AllMotions() {
    return {"main", "*OnMouse", "*OffMouse", "*OnLock", "*OffLock", "*OnCheck", "*OffCheck", "*OnClick", "*OffClick"};
  }

  CacheScope caches;
  std::map<std::string, Bytes> files;
};

TEST_F(ButtonTest, LockedButtonNeverClicksAndKeepsShowingOnLock) {
  TButtonLib button;
  Load(button, AllMotions());
  int clicks = 0;
  button.OnClicked = [&] { ++clicks; };
  button.SetLock(true);
  EXPECT_EQ(button.GetMotionName(), "*OnLock");
  EXPECT_FALSE(button.Click(255, 5, 3));
  for (auto [x, y] : {std::pair{5, 3}, {50, 30}, {2, 2}}) {
    button.MouseMove(255, x, y);
    EXPECT_EQ(button.GetMotionName(), "*OnLock") << x << "," << y;
  }
  // An update produces no click either, and OnClicked is never called.
  button.Update(1, 16);
  EXPECT_FALSE(button.Clicked());
  EXPECT_EQ(clicks, 0);
  button.SetLock(false);
  // Unlocking picks *OffLock, and clicks are accepted again.
  EXPECT_EQ(button.GetMotionName(), "*OffLock");
  EXPECT_TRUE(button.Click(255, 5, 3));
}

TEST_F(ButtonTest, ClickNeedsAVisibleButtonTheMaskAndAPointInside) {
  struct Case {
    const char* what;
    bool visible;
    int32_t mask, code, x, y;
    bool clicks;
  };
  // The code passes when it shares a bit with the mask: 1 & 2 is 0 and fails, while 6 & 4 is 4 and
  // clicks. x = 10 is one past the hit width.
  const Case cases[] = {
      {"inside", true, 255, 1, 9, 5, true},     {"outside", true, 255, 1, 10, 5, false},
      {"hidden", false, 255, 1, 5, 3, false},   {"mask not shared", true, 2, 1, 5, 3, false},
      {"mask shared", true, 6, 4, 0, 0, true},
  };
  for (const Case& c : cases) {
    TButtonLib button;
    Load(button, AllMotions());
    if (!c.visible) button.Hide();
    button.SetEventMask(c.mask);
    EXPECT_EQ(button.Click(c.code, c.x, c.y), c.clicks) << c.what;
    EXPECT_EQ(button.Clicked(), c.clicks) << c.what;
    EXPECT_EQ(button.GetMotionName() == "*OnClick", c.clicks) << c.what;
  }
}

TEST_F(ButtonTest, ClickStaysVisibleForOneFullUpdate) {
  TButtonLib button;
  Load(button, AllMotions());
  ASSERT_TRUE(button.Click(255, 5, 3));
  button.Update(1, 16);
  // Clicked survives the first update after the click and is cleared by the second.
  EXPECT_TRUE(button.Clicked());
  button.Update(1, 16);
  EXPECT_FALSE(button.Clicked());
}

TEST_F(ButtonTest, MovingAwayAfterAClickEndsTheClickMotion) {
  struct Case {
    bool hasOffClick;
    const char* expected;
  };
  for (const Case& c : {Case{true, "*OffClick"}, Case{false, "*OffMouse"}}) {
    std::vector<std::string> motions = {"main", "*OnMouse", "*OffMouse", "*OnClick"};
    if (c.hasOffClick) motions.push_back("*OffClick");
    TButtonLib button;
    Load(button, motions);
    ASSERT_TRUE(button.Click(255, 5, 3));
    ASSERT_EQ(button.GetMotionName(), "*OnClick");
    button.MouseMove(255, 40, 40);
    // Without an *OffClick motion, the button falls back to *OffMouse when the pointer leaves.
    EXPECT_EQ(button.GetMotionName(), c.expected);
  }
}

TEST_F(ButtonTest, CheckSelectsMotionsAndCallsHandlersUnlessLocked) {
  TButtonLib button;
  Load(button, {"main", "*OnMouse", "*OffMouse", "*OnLock", "*OffLock", "*OnCheck", "*OnClick"});
  std::vector<std::string> calls;
  button.OnChecked = [&] { calls.push_back("checked"); };
  button.OnUnchecked = [&] { calls.push_back("unchecked"); };
  button.SetCheck(true);
  EXPECT_EQ(button.GetMotionName(), "*OnCheck");
  button.SetCheck(true); // no change, no call
  button.MouseMove(255, 40, 40);
  // While the button is checked, the pointer leaving keeps *OnCheck instead of an off motion.
  EXPECT_EQ(button.GetMotionName(), "*OnCheck");
  ASSERT_TRUE(button.Click(255, 5, 3)); // a checked button clicks without "*OnClick"
  EXPECT_EQ(button.GetMotionName(), "*OnCheck");
  button.SetCheck(false); // no "*OffCheck"
  EXPECT_EQ(button.GetMotionName(), "*OffMouse");

  button.SetLock(true);
  // Checking while locked changes the state but not the motion, and it calls no handler; unlocking
  // then shows *OnCheck, and calls holds only the first two events.
  button.SetCheck(true);
  EXPECT_TRUE(button.Checked());
  EXPECT_EQ(button.GetMotionName(), "*OnLock");
  button.SetLock(false);
  EXPECT_EQ(button.GetMotionName(), "*OnCheck");
  EXPECT_EQ(calls, (std::vector<std::string>{"checked", "unchecked"}));
}

TEST_F(ButtonTest, TextShowsAtOnceAfterAResetToo) {
  TButtonLib button;
  button.SetTextSize(64, 32);
  button.SetText("ok");
  // TypingState 0 right after SetText is taken as the text showing at once.
  EXPECT_EQ(button.TypingState(), 0);
  button.Reset();
  // After Reset, NoWait is on and the other two flags are off, and SetText still gives state 0.
  EXPECT_TRUE(button.NoWait());
  EXPECT_FALSE(button.PageStop());
  EXPECT_FALSE(button.OpenOnText());
  button.SetText("ok");
  EXPECT_EQ(button.TypingState(), 0);
}

TEST_F(ButtonTest, RecordEndsWithTheFlagBlock) {
  TButtonLib button;
  Load(button, AllMotions());
  button.SetCheck(true);
  button.SetLock(true);
  button.SetLock(false);
  ASSERT_TRUE(button.Click(255, 5, 3));
  button.Update(1, 16);
  TMemoryStream saved;
  ASSERT_TRUE(button.SaveToStream(saved));
  const std::vector<uint8_t>& bytes = saved.Bytes();
  ASSERT_GT(bytes.size(), TButtonLib::ButtonBlockSize);
  // The flag block is the last ButtonBlockSize bytes; its first four are 1, 0, 1, 1 for a button
  // that is checked, unlocked and clicked one update ago.
  const size_t block = bytes.size() - TButtonLib::ButtonBlockSize;
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + long(block), bytes.begin() + long(block) + 4),
            (std::vector<uint8_t>{1, 0, 1, 1}));

  TButtonLib loaded;
  saved.SetPosition(0);
  ASSERT_TRUE(loaded.LoadFromStream(saved));
  EXPECT_TRUE(loaded.Checked());
  EXPECT_FALSE(loaded.Locked());
  // One more update clears Clicked, as it would have on the saved button.
  EXPECT_TRUE(loaded.Clicked());
  loaded.Update(1, 16);
  EXPECT_FALSE(loaded.Clicked()); // the one full update had passed at saving

  std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 1);
  TMemoryStream shortRecord(std::move(cut));
  // A record one byte short of its flag block is refused.
  EXPECT_FALSE(TButtonLib().LoadFromStream(shortRecord));
}

TEST_F(ButtonTest, WidgetsReadAndSetTheWrappedButton) {
  auto owned = std::make_unique<TButtonLib>();
  // The reference stays valid after ownership moves into the object, so the test can still inspect
  // the wrapped button.
  TButtonLib& button = *owned;
  Load(button, AllMotions());
  button.SetUserInts({4, 5});
  button.SetUserTexts({"a"});
  TVelObjectDataButton object("b", std::move(owned));
  TObjectWidgets widgets;
  EXPECT_EQ(widgets.ButtonInt(object, 1), 5);
  // Out-of-range indexes give 0 for numbers and an empty string for texts.
  EXPECT_EQ(widgets.ButtonInt(object, 2), 0);
  EXPECT_EQ(widgets.ButtonText(object, 0), "a");
  EXPECT_EQ(widgets.ButtonText(object, 3), "");
  widgets.SetButtonCheck(object, true);
  EXPECT_TRUE(button.Checked());
  EXPECT_TRUE(widgets.ButtonChecked(object));
  widgets.SetButtonLock(object, true);
  EXPECT_EQ(button.GetMotionName(), "*OnLock");

  // Another object answers as no button.
  TVelObjectDataImage image("i", std::make_unique<TImageLib>());
  EXPECT_FALSE(widgets.ButtonChecked(image));
  EXPECT_EQ(widgets.ButtonInt(image, 0), 0);
  // Called only to show that a non-button object accepts the request.
  widgets.SetButtonLock(image, true);
}

} // namespace
} // namespace vel::test
