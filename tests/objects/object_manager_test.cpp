/*
 * Tests the object manager. It adds and finds objects by name without regard to case, and keeps
 * positions right across deletions. It also hit-tests within a set of draw groups, sends calls to
 * every object of a set, and picks the nearest cursor point for a move in one direction. A fixture
 * adds drawable objects and hands back their fake presentations, so tests can set hits, positions
 * and visibility and read the recorded calls.
 */
#include "objects/object_manager.h"

#include "objects/drawable_objects.h"
#include "objects/fake_presentation.h"
#include "objects/text_objects.h"

#include <gtest/gtest.h>

#include <climits>

namespace vel {
namespace {

using test::TFakePresentation;
using TCall = TFakePresentation::TCall;

// Holds only the Button group, so system buttons, which have their own group, are outside it.
constexpr DrawGroupSet kButtons = GroupBit(DrawGroup::Button);

class ObjectManager : public ::testing::Test {
protected:
  template <class T>
  TFakePresentation& AddDrawable(const std::string& name) {
    auto p = std::make_unique<TFakePresentation>();
    TFakePresentation& fake = *p;
    EXPECT_TRUE(manager.Add(std::make_unique<T>(name, std::move(p))));
    return fake;
  }
  TVelObjectManager manager;
};

// A name that differs only in case is refused, as is null, and the count stays 1. Find and IndexOf
// match any case, but not a longer name.
TEST_F(ObjectManager, NamesCompareWithoutCase) {
  ASSERT_TRUE(manager.Add(std::make_unique<TVelObjectDataStringList>("List")));
  EXPECT_FALSE(manager.Add(std::make_unique<TVelObjectDataLog>("LIST")));
  EXPECT_FALSE(manager.Add(nullptr));
  EXPECT_EQ(manager.Count(), 1);
  EXPECT_EQ(manager.Find("list")->Kind(), ObjectKind::StringList);
  EXPECT_EQ(manager.IndexOf("lIsT"), 0);
  EXPECT_EQ(manager.Find("lists"), nullptr);
  EXPECT_EQ(manager.IndexOf("none"), -1);
}

TEST_F(ObjectManager, FindStaysRightAcrossDeletes) {
  for (const char* name : {"a", "b", "c", "d"}) ASSERT_TRUE(manager.Add(std::make_unique<TVelObjectDataLog>(name)));
  for (const char* name : {"a", "b", "c", "d"}) ASSERT_NE(manager.Find(name), nullptr);  // all cached

  // Deleting is case-blind, and a second delete of the same name fails.
  EXPECT_TRUE(manager.Delete("B"));
  EXPECT_EQ(manager.Find("b"), nullptr);
  EXPECT_FALSE(manager.Delete("b"));
  // Objects after the deleted one moved down the list.
  EXPECT_EQ(manager.Find("c")->Name(), "c");
  EXPECT_EQ(manager.Find("d")->Name(), "d");
  EXPECT_TRUE(manager.Delete("d"));
  EXPECT_EQ(manager.Find("d"), nullptr);
  // A name freed by a delete can be added again and is found under any case.
  EXPECT_TRUE(manager.Add(std::make_unique<TVelObjectDataLog>("b")));
  EXPECT_EQ(manager.Find("B")->Name(), "b");

  manager.Clear();
  EXPECT_EQ(manager.Count(), 0);
  EXPECT_EQ(manager.Find("a"), nullptr);
}

// Deletions leave the order of the others as it was, and every position
// counts only the objects still present, also after deletions in a row.
TEST_F(ObjectManager, PositionsCountOnlyTheObjectsPresent) {
  // Joins the names in position order, so the expected strings show both the order and the count.
  const auto names = [this] {
    std::string s;
    for (int i = 0; i < manager.Count(); ++i) s += manager.Item(i)->Name();
    return s;
  };
  for (const char* name : {"a", "b", "c", "d", "e", "f"}) ASSERT_TRUE(manager.Add(std::make_unique<TVelObjectDataLog>(name)));
  EXPECT_TRUE(manager.Delete("b"));
  EXPECT_TRUE(manager.Delete("D"));
  EXPECT_TRUE(manager.Delete("a"));
  EXPECT_EQ(manager.Find("e")->Name(), "e");
  EXPECT_EQ(manager.Count(), 3);
  EXPECT_EQ(manager.IndexOf("f"), 2);
  EXPECT_EQ(names(), "cef");
  // A position past the last object gives null.
  EXPECT_EQ(manager.Item(3), nullptr);

  // The new object goes to the end. After "f" is deleted it sits at position 2, and a later "a" is
  // appended after it.
  EXPECT_TRUE(manager.Add(std::make_unique<TVelObjectDataLog>("B")));
  EXPECT_TRUE(manager.Delete("f"));
  EXPECT_EQ(manager.IndexOf("b"), 2);
  EXPECT_EQ(manager.IndexOf("f"), -1);
  EXPECT_EQ(names(), "ceB");
  EXPECT_TRUE(manager.Delete("b"));
  EXPECT_TRUE(manager.Add(std::make_unique<TVelObjectDataLog>("a")));
  EXPECT_EQ(names(), "cea");
  EXPECT_EQ(manager.Find("A")->Name(), "a");
}

TEST_F(ObjectManager, HitTestTakesTheLaterObjectOfTheSet) {
  TFakePresentation& first = AddDrawable<TVelObjectDataButton>("first");
  TFakePresentation& second = AddDrawable<TVelObjectDataButton>("second");
  TFakePresentation& sys = AddDrawable<TVelObjectDataSysButton>("sys");
  first.hit = second.hit = sys.hit = true;

  // When several objects hit, the later one wins, but every object of the set is asked. "sys" is
  // outside the Button set, so it is never asked.
  EXPECT_EQ(manager.HitTest(1, 5, 5, kButtons)->Name(), "second");
  EXPECT_EQ(first.calls.size(), 1u);  // every object of the set is asked
  EXPECT_TRUE(sys.calls.empty());
  EXPECT_EQ(manager.HitTest(1, 5, 5, GroupBit(DrawGroup::SysButton))->Name(), "sys");
  second.hit = false;
  EXPECT_EQ(manager.HitTest(1, 5, 5, kButtons)->Name(), "first");
  first.hit = false;
  EXPECT_EQ(manager.HitTest(1, 5, 5, kButtons), nullptr);
}

TEST_F(ObjectManager, BroadcastsVisitTheSetInOrder) {
  TFakePresentation& image = AddDrawable<TVelObjectDataImage>("img");
  TFakePresentation& msg = AddDrawable<TVelObjectDataMessage>("msg");
  TFakePresentation& top = AddDrawable<TVelObjectDataImage>("top");
  top.z = 1000;
  const DrawGroupSet images = GroupBit(DrawGroup::Image);

  // Offset (-3, -4) moves mouse positions to 10 + 3 = 13 and 10 + 4 = 14 for objects below z 1000.
  // "top", at z 1000, gets (10, 10) and no draw in this view mode.
  manager.SetCameraOffset(-3, -4);
  // Only the image group is updated, so the message object gets no update.
  manager.UpdateAll(9, 16, images);
  EXPECT_EQ(manager.Find("msg")->CameraX(), 0);  // not in the set: nothing pushed
  manager.DrawAll(nullptr, 1, 0x0FFE, false);
  manager.MouseMoveAll(2, 10, 10, images);
  manager.MouseButtonAll(2, 10, 10, 0x0FFE);
  // Restore reaches every object, whatever its group.
  manager.RestoreAll();

  EXPECT_EQ(image.calls, (std::vector<TCall>{{"Update", 9, 16}, {"Draw", 1, -4, -3}, {"MouseMove", 2, 13, 14},
                                             {"Restore"}}));
  // Drawing pushes the camera offset too, also into an object the update left out.
  EXPECT_EQ(msg.calls, (std::vector<TCall>{{"Draw", 1, -4, -3}, {"Restore"}}));
  EXPECT_EQ(top.calls, (std::vector<TCall>{{"Update", 9, 16}, {"MouseMove", 2, 10, 10}, {"Restore"}}));
}

class CursorPoints : public ObjectManager {
protected:
  // A visible image whose hot point lands on (px, py).
  TFakePresentation& Point(int32_t px, int32_t py) {
    // Placing the object 10 to the left of and 10 above the point, with a hot offset of 10, puts
    // its hot point exactly on (px, py).
    TFakePresentation& p = AddDrawable<TVelObjectDataImage>("p" + std::to_string(manager.Count()));
    p.x = px - 10;
    p.y = py - 10;
    p.hotX = p.hotY = 10;
    return p;
  }
  // A move to the right from (100, 100) in an 800 x 600 screen.
  TCursorPoint Right() { return manager.FindNearestCursorPoint(100, 100, 1, 600, 800, 0, 1); }
};

// With no usable point the cursor stays at (100, 100). A hidden object, one whose mask does not
// match and one with a zero hot offset are all passed over.
TEST_F(CursorPoints, NoCandidatesKeepsTheCursor) {
  EXPECT_EQ(Right().x, 100);
  TFakePresentation& hidden = Point(300, 100);
  hidden.visible = false;
  Point(300, 100).eventMask = 2;  // does not listen to the caller's mask
  TFakePresentation& noHotPoint = Point(300, 100);
  noHotPoint.hotX = noHotPoint.hotY = 0;
  const TCursorPoint p = Right();
  EXPECT_EQ(p.x, 100);
  EXPECT_EQ(p.y, 100);
}

// The default weights score distance along the move once and distance across it ten times: 200
// beats 220, so x 300 wins. With both weights 1, the scores are 200 and 40, so x 120 wins. Weights
// that are not positive fall back to the defaults.
TEST_F(CursorPoints, ScoresWeighAcrossTenTimesAlong) {
  Point(300, 100);  // 200
  Point(120, 120);  // 20 + 20 * 10
  EXPECT_EQ(Right().x, 300);
  manager.SetCursorWeights(1, 1);
  EXPECT_EQ(Right().x, 120);
  manager.SetCursorWeights(0, -5);  // back to 1 and 10
  EXPECT_EQ(Right().x, 300);
}

TEST_F(CursorPoints, DirectedRules) {
  struct Case {
    const char* what;
    std::vector<std::pair<int32_t, int32_t>> points;
    int32_t maxX;
    int32_t x, y;
  };
  // Worked tie: (200, 100) scores 100, and (190, 101) scores 90 + 10 = 100, so the earlier object
  // wins. With points only behind, the nearest overall is 60 away and is taken. When it is 40
  // away, below 50, the cursor stays. A point 65536 along is not taken as a directed pick, and the
  // search falls back to the nearest point overall.
  const Case cases[] = {
      {"dead zone and too little progress are passed over", {{104, 101}, {103, 106}, {400, 100}}, 800, 400, 100},
      {"points off the screen are passed over", {{900, 100}, {150, 300}}, 800, 150, 300},
      {"ties keep the earlier object", {{200, 100}, {190, 101}}, 800, 200, 100},
      {"behind only: the nearest point overall", {{40, 100}, {20, 100}}, 800, 40, 100},
      {"behind only, nearest scores below 50: stay", {{60, 100}, {20, 100}}, 800, 100, 100},
      {"directed scores of 65536 or more fall back", {{65636, 100}, {40, 100}}, 70000, 40, 100},
  };
  for (const Case& c : cases) {
    // Each case starts from an empty manager, so the points of one case never reach the next.
    manager.Clear();
    for (const auto& [px, py] : c.points) Point(px, py);
    const TCursorPoint p = manager.FindNearestCursorPoint(100, 100, 1, 600, c.maxX, 0, 1);
    EXPECT_EQ(p.x, c.x) << c.what;
    EXPECT_EQ(p.y, c.y) << c.what;
  }
}

TEST_F(CursorPoints, LargeWeightsAndPointsDoNotWrap) {
  // 65536 * 65536 is 0 in 32 bits, which would make the far point the best.
  manager.SetCursorWeights(65536, 10);
  // The far point is 65536 along times a weight of 65536. Only a product that does not wrap lets
  // the point at -100 win.
  Point(65636, 100);
  Point(-100, 100);
  TCursorPoint p = manager.FindNearestCursorPoint(100, 100, 1, INT32_MAX, INT32_MAX, 0, 1);
  EXPECT_EQ(p.x, -100);

  manager.Clear();
  manager.SetCursorWeights(INT32_MAX, INT32_MAX);
  TFakePresentation& far = Point(0, 0);
  // The hot point here would be INT32_MAX + INT32_MAX. The result shows it stops at INT32_MAX
  // instead of wrapping, and that is the point returned.
  far.x = far.y = INT32_MAX;
  far.hotX = far.hotY = INT32_MAX;
  p = manager.FindNearestCursorPoint(INT32_MIN, INT32_MIN, 1, 600, 800, 1, 1);
  EXPECT_EQ(p.x, INT32_MAX);
  EXPECT_EQ(p.y, INT32_MAX);
}

} // namespace
} // namespace vel
