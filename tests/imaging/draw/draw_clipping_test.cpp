/*
 * Table tests for the clipping helpers. ClipDrawRect fits a destination position and a source
 * rectangle to both picture sizes, ClipRect fits a rectangle to one picture, and ClipStretch cuts
 * a destination and source pair while keeping their proportion. Each case records the input and
 * either the expected rectangles or nullopt for a rejected draw. Extreme coordinates must clip or
 * be refused without overflow.
 */
#include "imaging/draw/draw_clipping.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>

namespace vel {
namespace {

// Source 100 x 50 drawn into a destination of 80 x 60.
struct DrawClipCase {
  const char* name;
  // Fields run x, y, left, top, right and bottom, with the destination position first.
  TDrawRect in;
  std::optional<TDrawRect> out;
};

TEST(ClipDrawRect, FollowsTheSevenSteps) {
  // "negative left moves x" raises left from -4 to 0 and top from -3 to 0, shifting x from 5 to 9
  // and y from 6 to 9. "cut at destination edge" has 75 + 10 running past 80, so right drops from
  // 10 to 5. An x of exactly 80 is already outside and is refused.
  const DrawClipCase cases[] = {
      {"inside", {5, 6, 10, 10, 30, 20}, TDrawRect{5, 6, 10, 10, 30, 20}},
      {"swapped edges", {5, 6, 30, 20, 10, 10}, TDrawRect{5, 6, 10, 10, 30, 20}},
      {"empty width", {5, 6, 10, 10, 10, 20}, std::nullopt},
      {"left beyond source", {0, 0, 101, 0, 120, 10}, std::nullopt},
      {"right before source", {0, 0, -20, 0, -1, 10}, std::nullopt},
      {"negative left moves x", {5, 6, -4, -3, 10, 10}, TDrawRect{9, 9, 0, 0, 10, 10}},
      {"right cut to source", {0, 0, 90, 40, 200, 90}, TDrawRect{0, 0, 90, 40, 100, 50}},
      {"x beyond destination", {81, 0, 0, 0, 10, 10}, std::nullopt},
      {"ends left of destination", {-11, 0, 0, 0, 10, 10}, std::nullopt},
      {"negative x moves left", {-4, -5, 0, 0, 10, 10}, TDrawRect{0, 0, 4, 5, 10, 10}},
      {"cut at destination edge", {75, 55, 0, 0, 10, 10}, TDrawRect{75, 55, 0, 0, 5, 5}},
      {"touching right edge", {80, 0, 0, 0, 10, 10}, std::nullopt},
      {"huge numbers", {INT_MAX, INT_MIN, INT_MIN, 0, INT_MAX, 10}, std::nullopt},
  };
  for (const DrawClipCase& c : cases) {
    TDrawRect r = c.in;
    bool drawn = ClipDrawRect(r, 100, 50, 80, 60);
    EXPECT_EQ(drawn, c.out.has_value()) << c.name;
    // Fields are compared only when the clip kept the draw and a result was expected.
    if (drawn && c.out) {
      EXPECT_EQ(r.x, c.out->x) << c.name;
      EXPECT_EQ(r.y, c.out->y) << c.name;
      EXPECT_EQ(r.left, c.out->left) << c.name;
      EXPECT_EQ(r.top, c.out->top) << c.name;
      EXPECT_EQ(r.right, c.out->right) << c.name;
      EXPECT_EQ(r.bottom, c.out->bottom) << c.name;
    }
  }
}

struct RectClipCase {
  const char* name;
  TRect in;
  std::optional<TRect> out;
};

void ExpectRect(const TRect& got, const TRect& want, const char* name) {
  EXPECT_EQ(got.x1, want.x1) << name;
  EXPECT_EQ(got.y1, want.y1) << name;
  EXPECT_EQ(got.x2, want.x2) << name;
  EXPECT_EQ(got.y2, want.y2) << name;
}

TEST(ClipRect, SwapsClampsAndRejects) {
  // Clipping is to a 40 x 30 picture. Corners are swapped into order and clamped to 0 to 40 and 0
  // to 30, and a zero-width result or one lying wholly outside is rejected.
  const RectClipCase cases[] = {
      {"inside", {2, 3, 10, 12}, TRect{2, 3, 10, 12}},
      {"swapped", {10, 12, 2, 3}, TRect{2, 3, 10, 12}},
      {"clamped", {-5, -6, 70, 80}, TRect{0, 0, 40, 30}},
      {"empty", {4, 4, 4, 10}, std::nullopt},
      {"right of image", {41, 0, 50, 10}, std::nullopt},
      {"above image", {0, -10, 10, -1}, std::nullopt},
      {"extreme", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, TRect{0, 0, 40, 30}},
  };
  for (const RectClipCase& c : cases) {
    TRect r = c.in;
    bool kept = ClipRect(r, 40, 30);
    EXPECT_EQ(kept, c.out.has_value()) << c.name;
    if (kept && c.out) ExpectRect(r, *c.out, c.name);
  }
}

struct StretchClipCase {
  const char* name;
  TRect dst, src;
  std::optional<TRect> dstOut, srcOut;
};

// Destination 100 x 100, source 50 x 40.
TEST(ClipStretch, MovesEdgesInProportion) {
  // In "truncating division" the source left moves from -1 to 0, half of the 2-pixel source width.
  // The destination left then moves by 3 * 1 / 2, which truncates 1.5 to 1.
  const StretchClipCase cases[] = {
      {"inside", {10, 10, 60, 50}, {0, 0, 25, 20}, TRect{10, 10, 60, 50}, TRect{0, 0, 25, 20}},
      {"swapped", {60, 50, 10, 10}, {25, 20, 0, 0}, TRect{10, 10, 60, 50}, TRect{0, 0, 25, 20}},
      // Half the destination lies left of 0: the left half of the source goes.
      {"destination cut left", {-40, 0, 40, 20}, {0, 0, 40, 20}, TRect{0, 0, 40, 20}, TRect{20, 0, 40, 20}},
      // The source reaches past its picture: the destination shrinks in proportion.
      {"source cut right", {0, 0, 80, 10}, {10, 0, 90, 10}, TRect{0, 0, 40, 10}, TRect{10, 0, 50, 10}},
      {"truncating division", {0, 0, 3, 3}, {-1, 0, 1, 3}, TRect{1, 0, 3, 3}, TRect{0, 0, 1, 3}},
      {"empty source", {0, 0, 10, 10}, {5, 0, 5, 10}, std::nullopt, std::nullopt},
      {"destination outside", {100, 0, 120, 10}, {0, 0, 10, 10}, std::nullopt, std::nullopt},
      {"source outside", {0, 0, 10, 10}, {60, 0, 70, 10}, std::nullopt, std::nullopt},
  };
  for (const StretchClipCase& c : cases) {
    TRect dst = c.dst, src = c.src;
    bool kept = ClipStretch(dst, src, 100, 100, 50, 40);
    EXPECT_EQ(kept, c.dstOut.has_value()) << c.name;
    if (kept && c.dstOut) {
      ExpectRect(dst, *c.dstOut, c.name);
      ExpectRect(src, *c.srcOut, c.name);
    }
  }
}

// Script-sized numbers whose products overflow 32 bits still clip to the
// proportional answer.
TEST(ClipStretch, LargeCoordinatesDoNotOverflow) {
  // Both widths exceed 32 bits (2e9 and 4e9). The source is cut to 0 to 50, which is 50 / 4e9 of
  // its width, so the destination, centred on the same 0, keeps 50 * 2e9 / 4e9 = 25 columns.
  TRect dst{-1000000000, 0, 1000000000, 100};
  TRect src{-2000000000, 0, 2000000000, 40};
  ASSERT_TRUE(ClipStretch(dst, src, 100, 100, 50, 40));
  ExpectRect(src, TRect{0, 0, 50, 40}, "source");
  ExpectRect(dst, TRect{0, 0, 25, 100}, "destination");
}

} // namespace
} // namespace vel
