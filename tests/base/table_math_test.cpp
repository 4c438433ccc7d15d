/*
 * Checks the table-driven math helpers: a 1024-entry random table that can be loaded from a data
 * file, a sine table of 1024 steps per turn, an arctangent table, and easing and spline
 * interpolators. TableRandom keeps its table and read index as global state, so each test loads or
 * initialises the table before it reads from it.
 */
#include "base/table_math.h"

#include "base/data_access.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <vector>

namespace vel {
namespace {

// Builds a table file of 1024 32-bit entries: the given values first, then entry i holds i. The
// stream is rewound so the loader reads from its start.
TMemoryStream RandomTableFile(const std::vector<int32_t>& firstEntries) {
  TMemoryStream file;
  for (int i = 0; i < 1024; ++i) file.WriteI32(i < static_cast<int>(firstEntries.size()) ? firstEntries[i] : i);
  file.SetPosition(0);
  return file;
}

TEST(TableRandom, FollowsALoadedTableFromEntryOneAndWrapsAfter1024Calls) {
  // The hooks make only this path exist and open, compared in lower case, so OpenDataStream with
  // the mixed-case name finds it; they are cleared again once the table is loaded.
  const auto isTable = [](const std::string& path) { return AsciiLower(path) == "system\\etc\\randomtable.dat"; };
  SetExistsHook(isTable);
  SetOpenHook([&](const std::string& path) -> std::unique_ptr<TMemoryStream> {
    if (!isTable(path)) return nullptr;
    return std::make_unique<TMemoryStream>(RandomTableFile({99, 1234, -1234, 17, INT_MIN, INT_MAX}));
  });
  LoadRandomTable(OpenDataStream("system\\etc\\RandomTable.dat").get());
  SetExistsHook(nullptr);
  SetOpenHook(nullptr);

  EXPECT_EQ(TableRandom(100), 34);                  // entry 1
  EXPECT_EQ(TableRandom(100), -34);                 // a negative entry keeps its sign
  EXPECT_EQ(TableRandom(-10), 2);                   // 17 mod 10 - 5
  // Entry 4 is INT_MIN with N = INT_MIN: the value modulo 2^31 is 0, and taking off half of 2^31
  // gives -1073741824. Entry 5, INT_MAX, then gives 2^31 - 1 - 2^30 = 1073741823.
  EXPECT_EQ(TableRandom(INT_MIN), -1073741824);     // no overflow taking -N
  EXPECT_EQ(TableRandom(INT_MIN), 1073741823);
  EXPECT_EQ(TableRandom(0), 0);                     // still advances
  // Entries 7 to 1023 are used up here, so the next read wraps to entry 0; a load starts reading
  // at entry 1, which is why entry 0 comes 1024th.
  for (int i = 7; i < 1024; ++i) TableRandom(1 << 20);
  EXPECT_EQ(TableRandom(1000), 99);                 // entry 0 comes last
  EXPECT_EQ(TableRandom(100), 34);
}

// Loading resets the read index to entry 1 (1234 mod 100 = 34). A null stream and a 4095-byte
// file, one byte short of 1024 entries, are both ignored, so the next read is entry 2: 5678 mod
// 100 = 78.
TEST(TableRandom, AbsentOrShortTableFilesLeaveTheTableAndIndexAlone) {
  auto file = RandomTableFile({0, 1234, 5678});
  LoadRandomTable(&file);
  EXPECT_EQ(TableRandom(100), 34);

  LoadRandomTable(nullptr);
  TMemoryStream shortFile(std::vector<uint8_t>(4095, 0));
  LoadRandomTable(&shortFile);
  EXPECT_EQ(TableRandom(100), 78);
}

TEST(TableRandom, FreshTableIsNonNegativeAndCentredValuesStayInRange) {
  InitMathTables();
  std::vector<int32_t> first;
  for (int i = 0; i < 1024; ++i) {
    // With N = INT_MAX every generated entry must come out non-negative; the second pass of 1024
    // reads must repeat the first, because the index wraps after 1024.
    first.push_back(TableRandom(INT_MAX));
    EXPECT_GE(first.back(), 0);
  }
  for (int i = 0; i < 1024; ++i) EXPECT_EQ(TableRandom(INT_MAX), first[i]);
  for (int i = 0; i < 1024; ++i) {
    // A negative N of -10 gives the entry modulo 10 minus 5, so the range is -5 to 4.
    const int32_t v = TableRandom(-10);
    EXPECT_GE(v, -5);
    EXPECT_LE(v, 4);
  }
}

// Indexes count 1024 per turn and wrap, so 256 is a quarter turn and -256 three quarters.
// NegCosByIndex(i) equals SinByIndex(i + 768): at 0 that is the sine at 768, -1. The last index
// sum is taken in 64 bits so INT_MAX + 768 cannot overflow.
TEST(SineTable, IndexesWrapAndNegCosIsOffsetByThreeQuarters) {
  EXPECT_EQ(SinByIndex(0), 0.0f);
  EXPECT_EQ(SinByIndex(256), 1.0f);
  EXPECT_EQ(SinByIndex(256 + 1024), 1.0f);
  EXPECT_EQ(SinByIndex(-256), -1.0f);
  EXPECT_EQ(NegCosByIndex(0), -1.0f);
  EXPECT_EQ(NegCosByIndex(512), 1.0f);
  EXPECT_EQ(NegCosByIndex(INT_MAX), SinByIndex(INT_MAX + 768LL));
  EXPECT_EQ(FastNegCos(0.0f), -1.0f);
}

// 3 radians times 1024 / 2π is 488.9; the index is cut toward zero, so -3 gives -488 rather than
// -489. NaN, infinity and values too large for an index all give 0.
TEST(SineTable, AngleToIndexCutsTowardZeroAndSurvivesNonFiniteInput) {
  const struct {
    float radians;
    int32_t index;
  } cases[] = {
      {3.0f, 488},  // 488.9
      {-3.0f, -488},
      {0.0f, 0},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::infinity(), 0},
      {1e30f, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(AngleToIndex(c.radians), c.index) << c.radians;
}

// Angles are in 1024ths of a turn, counter-clockwise from the positive x axis, which itself gives
// 1024 rather than 0, while (0, 0) gives 0. For (2, 1), atan(0.5) is 26.57 degrees, 75.6 steps,
// which comes out as 76.
TEST(TableArcTan2, EveryOctantAxisAndDiagonal) {
  const struct {
    int32_t x, y, angle;
  } cases[] = {
      {1, 0, 1024}, {0, 1, 256}, {-1, 0, 512}, {0, -1, 768}, {0, 0, 0},
      {5, 5, 128},  {-5, 5, 384}, {-5, -5, 640}, {5, -5, 896},
      {2, 1, 76},   {1, 2, 180},  {-1, 2, 332},  {-2, 1, 436},
      {-2, -1, 588}, {-1, -2, 692}, {1, -2, 844}, {2, -1, 948},
      {1024, 6, 2}, {5, 1, 33}, // the entry of a rounded tangent belongs to the next angle
      {1 << 30, 1 << 29, 76}, {INT_MIN, 0, 512}, {INT_MAX, INT_MIN, 896}, {INT_MIN, INT_MIN, 640},
  };
  for (const auto& c : cases) EXPECT_EQ(TableArcTan2(c.x, c.y), c.angle) << c.x << "," << c.y;
}

// Entry k of the arctangent table, seen through TableArcTan2(1024, k): each
// angle i takes the entries from the previous angle's rounded tangent up to its own.
TEST(TableArcTan2, EveryEntryFollowsTheRoundedTangents) {
  std::vector<int32_t> expected(1024, 128);
  int p = 0;
  for (int i = 0; i < 128; ++i) {
    // Angle i is i·π/512 radians and r is its tangent in 1024ths. Each fill starts at the previous
    // r, so that entry is overwritten by the next angle: r is 6 for angle 1 and 13 for angle 2, so
    // entry 6 maps to angle 2.
    const int r = static_cast<int>(std::nearbyint(std::tan(i * 3.141592 / 512) * 1024));
    std::fill(expected.begin() + p, expected.begin() + r + 1, i);
    p = r;
  }
  std::fill(expected.begin() + p, expected.end(), 128);
  // k starts at 1 because a zero y with positive x gives the full turn 1024 instead of a table
  // entry.
  for (int k = 1; k < 1024; ++k) ASSERT_EQ(TableArcTan2(1024, k), expected[static_cast<size_t>(k)]) << k;
  EXPECT_EQ(TableArcTan2(1024, 0), 1024);
}

// The ease-out curve reaches its end value exactly at T = 1 but starts slightly above the start
// (0.2342 of 100) at T = 0; the ease-in curve mirrors this. Equal end points give that value back
// even for a NaN T.
TEST(Interpolators, EaseCurvesFollowTheirTables) {
  EXPECT_EQ(EaseOutInterpolate(0, 100, 1), 100.0f);
  EXPECT_NEAR(EaseOutInterpolate(0, 100, 0), 0.2342f, 1e-4);
  EXPECT_EQ(EaseInInterpolate(0, 100, 0), 0.0f);
  EXPECT_NEAR(EaseInInterpolate(0, 100, 1), 99.7658f, 1e-3);
  EXPECT_EQ(EaseInInterpolate(7, 7, std::numeric_limits<float>::quiet_NaN()), 7.0f);
  // T * 1023 is exactly 2.5 here: the index rounds to the even 2.
  EXPECT_EQ(EaseInInterpolate(0, 1024, 0x1.405014p-9f), static_cast<float>(std::pow(2.0, 2.4) / 16384));
}

TEST(Interpolators, LinearHermiteAndBSpline) {
  EXPECT_EQ(LinearInterpolate(0, 10, 0.25f), 2.5f);
  EXPECT_EQ(LinearInterpolate(3, 3, 0.5f), 3.0f);

  EXPECT_EQ(HermiteInterpolate(0, 0, 10, 10, 0.5f, 1, 1), 5.0f);
  EXPECT_EQ(HermiteInterpolate(0, 0, 10, 10, 1, 1, 1), 10.0f);
  EXPECT_EQ(HermiteInterpolate(2, 4, 4, 2, 0.5f, 1, 1), 4.0f);
  // Equal key points with different neighbours: tangents shrink to a quarter.
  EXPECT_EQ(HermiteInterpolate(0, 1, 1, 3, 0.5f, 1, 1), 0.96875f);

  // The B-spline passes through the second point at T = 0 and the third at T = 1, and four equal
  // points give that value for any T.
  EXPECT_EQ(BSplineInterpolate(0, 6, 12, 18, 0), 6.0f);
  EXPECT_EQ(BSplineInterpolate(0, 6, 12, 18, 1), 12.0f);
  EXPECT_EQ(BSplineInterpolate(5, 5, 5, 5, 0.3f), 5.0f);
}

} // namespace
} // namespace vel
