/*
 * Tests ClipDraw, which cuts a source rectangle and its destination position to both pictures'
 * sizes and returns no value when nothing would be drawn. Each case gives the expected edges and
 * position, or no value at all.
 */
#include "imaging/draw_clip.h"

#include <gtest/gtest.h>

#include <climits>

namespace vel {
namespace {

struct TClipCase {
  const char* name;
  int32_t left, top, right, bottom, x, y;
  bool drawn;
  // This is only read when drawn is true; otherwise it stays empty.
  TClippedDraw expected; // left, top, right, bottom, x, y
};

TEST(ClipDraw, ClipsToBothPictures) {
  // A 10 x 8 source drawn into a 6 x 5 destination.
  const TClipCase cases[] = {
      {"inside", 1, 1, 4, 3, 2, 2, true, {1, 1, 4, 3, 2, 2}},
      {"reversed edges are swapped", 4, 3, 1, 1, 2, 2, true, {1, 1, 4, 3, 2, 2}},
      {"source left of 0 moves the position", -2, -1, 3, 2, 0, 0, true, {0, 0, 3, 2, 2, 1}},
      {"source past its picture is cut", 8, 6, 20, 20, 0, 0, true, {8, 6, 10, 8, 0, 0}},
      {"negative position cuts the source", 0, 0, 5, 5, -3, -2, true, {3, 2, 5, 5, 0, 0}},
      {"past the destination's right and bottom", 0, 0, 10, 8, 3, 2, true, {0, 0, 3, 3, 3, 2}},
      {"one pixel", 9, 7, 10, 8, 5, 4, true, {9, 7, 10, 8, 5, 4}},
      {"empty width", 2, 2, 2, 5, 0, 0, false, {}},
      {"source starts past its picture", 11, 0, 12, 1, 0, 0, false, {}},
      {"source starts at its right edge", 10, 0, 12, 1, 0, 0, false, {}},
      {"source ends before 0", -5, 0, -1, 1, 0, 0, false, {}},
      {"position past the destination", 0, 0, 2, 2, 7, 0, false, {}},
      {"position at the destination's edge", 0, 0, 2, 2, 6, 0, false, {}},
      {"ends left of the destination", 0, 0, 2, 2, -3, 0, false, {}},
      {"ends exactly at the destination's left", 0, 0, 2, 2, -2, 0, false, {}},
      {"far away", INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MIN, false, {}},
  };
  for (const auto& c : cases) {
    // The source is 10 x 8 and the destination 6 x 5. For example, 0..10 placed at x = 3 keeps 3
    // columns, so right becomes 3, and a left edge of -2 at x = 0 becomes 0 at x = 2.
    const auto clip = ClipDraw(c.left, c.top, c.right, c.bottom, c.x, c.y, 10, 8, 6, 5);
    ASSERT_EQ(clip.has_value(), c.drawn) << c.name;
    // An empty result skips the field checks.
    if (!clip) continue;
    EXPECT_EQ(clip->left, c.expected.left) << c.name;
    EXPECT_EQ(clip->top, c.expected.top) << c.name;
    EXPECT_EQ(clip->right, c.expected.right) << c.name;
    EXPECT_EQ(clip->bottom, c.expected.bottom) << c.name;
    EXPECT_EQ(clip->x, c.expected.x) << c.name;
    EXPECT_EQ(clip->y, c.expected.y) << c.name;
  }
}

} // namespace
} // namespace vel
