/*
 * Tests TCamera's eased moves, shake, overflow handling and fixed-size save record. Each test
 * picks a move type, starts a move with MoveTo(x, y, durationMs), advances time with Update and
 * reads back X, Y or the offsets. The record tests save and reload through TMemoryStream and
 * compare bytes. XAfter builds a fresh camera for each sample, so no two samples share elapsed
 * time.
 */
#include "script/interpreter/camera.h"

#include "base/stream.h"
#include "base/table_math.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace vel {
namespace {

// The x position after moving from 0 to 1024 over 1024 ms with the easing,
// `ms` into the move.
int32_t XAfter(uint8_t type, int32_t ms) {
  TCamera camera;
  camera.SetMoveType(type);
  // A 1024-pixel move over 1024 ms makes X read directly as the eased weight out of 1024 at any
  // millisecond.
  camera.MoveTo(1024, -1024, 1024);
  camera.Update(ms);
  return camera.X();
}

TEST(Camera, EachEasingAtStartMiddleAndEnd) {
  struct Case {
    uint8_t type;
    int32_t start, middle, end;
  };
  // 512^2.4 / 16384 = 194.01: the ease curves' weight at the middle.
  const Case cases[] = {
      {0, 0, 0, 1024},   {1, 0, 512, 1024}, {2, 0, 512, 1024}, {3, 0, 830, 1024},
      {4, 0, 194, 1024}, {5, 0, 512, 1024}, {7, 0, 512, 1024}, {200, 0, 512, 1024},
  };
  // Type 0 holds at the origin until the whole duration has run. Types 1, 2, 5, 7 and the unknown
  // 200 pass the linear midpoint 512. Type 4 lags at 194, and type 3 mirrors it at 1024 - 194 =
  // 830.
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    EXPECT_EQ(XAfter(c.type, 0), c.start);
    EXPECT_EQ(XAfter(c.type, 512), c.middle);
    EXPECT_EQ(XAfter(c.type, 1024), c.end);
    // 5000 ms into a 1024 ms move must still give the target, so elapsed time past the duration
    // clamps rather than overshoots.
    EXPECT_EQ(XAfter(c.type, 5000), c.end);
  }
}

TEST(Camera, AnEvenMoveOfMoreThanAPixelAFrameMovesEveryFrame) {
  struct Case {
    int32_t distance, durationMs, frameMs;
  };
  // 70 pixels a second at 17 ms frames, and others of 1.02 to 3 pixels a frame.
  const Case cases[] = {{700, 10000, 17}, {-700, 10000, 17}, {630, 9000, 17}, {5000, 80000, 17}, {3000, 17000, 17},
                        {1020, 16000, 16}};
  // These are the types whose midpoint was linear in the previous test.
  for (uint8_t type : {1, 2, 5, 7}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(type) + " " + std::to_string(c.distance) + " " + std::to_string(c.durationMs));
      TCamera camera;
      camera.SetMoveType(type);
      camera.MoveTo(c.distance, 0, c.durationMs);
      int32_t last = 0;
      // The loop runs one frame past the duration, so the last Update crosses the end; std::min
      // clamps the elapsed time the expectation uses.
      for (int32_t ms = c.frameMs; ms < c.durationMs + c.frameMs; ms += c.frameMs) {
        camera.Update(c.frameMs);
        const int32_t elapsed = std::min(ms, c.durationMs);
        // Where the move is by the clock, truncated toward zero as every position.
        EXPECT_EQ(camera.X(), static_cast<int32_t>(int64_t{c.distance} * elapsed / c.durationMs)) << ms;
        // Each case moves at least 1.02 pixels a frame (1020 * 16 / 16000), so the truncated
        // position must change every frame. For 700 over 10000 ms at 17 ms frames, the first frame
        // gives 700 * 17 / 10000 = 1.19, which truncates to 1.
        EXPECT_NE(camera.X(), last) << ms;
        last = camera.X();
      }
      EXPECT_EQ(camera.X(), c.distance);
    }
  }
}

TEST(Camera, ShakeStaysWithinItsRangeAndFadesOut) {
  // Fills the random table with argument 7 before any shake is sampled.
  FillRandomTable(7);
  for (int32_t ms : {0, 256, 512, 768, 1023}) {
    for (int i = 0; i < 50; ++i) {
      const int32_t fade = 1024 - ms;
      // base is the ease curve without shake. At ms 0, fade 1024 gives 1024^2.4 / 16384 = 2^10, so
      // base is 0. At ms 512 it is 1024 - 194 = 830, the type 3 value.
      const int32_t base = 1024 - static_cast<int32_t>(std::nearbyint(std::pow(double(fade), 2.4) / 16384.0));
      const int32_t shake = XAfter(6, ms) - base;
      // The allowed shake shrinks with fade. At ms 768, fade 256 gives -20 * 256 / 1024 = -5 and
      // 19 * 256 / 1024 = 4 after integer division.
      EXPECT_GE(shake, -20 * fade / 1024) << ms;
      EXPECT_LE(shake, 19 * fade / 1024) << ms;
    }
  }
  // Once fade reaches 0 no shake is left, and the camera lands exactly on the target.
  EXPECT_EQ(XAfter(6, 1024), 1024);
}

TEST(Camera, ZeroDurationLandsAtNextUpdateAndJumpWaitsForTheEnd) {
  TCamera camera;
  camera.MoveTo(50, 60, 0);
  // A zero-length move lands on the first Update, even Update(0); the offsets are the position
  // negated.
  camera.Update(0);
  EXPECT_EQ(camera.X(), 50);
  EXPECT_EQ(camera.OffsetX(), -50);
  EXPECT_EQ(camera.OffsetY(), -60);

  // With no SetMoveType this behaves like type 0 above: X stays at 50 through 499 ms and jumps to
  // 10 only once all 500 ms have run.
  camera.MoveTo(10, 10, 500);
  camera.Update(499);
  EXPECT_EQ(camera.X(), 50);
  camera.Update(1);
  EXPECT_EQ(camera.X(), 10);
}

TEST(Camera, LongMovesAndFarPointsDoNotOverflow) {
  TCamera camera;
  camera.SetMoveType(1);
  camera.MoveTo(2'000'000'000, -2'000'000'000, 2'000'000'000);
  // The halfway product 2e9 * 1e9 is far beyond 32 bits, yet both axes must land exactly on 1e9
  // and -1e9.
  camera.Update(1'000'000'000);
  EXPECT_EQ(camera.X(), 1'000'000'000);
  EXPECT_EQ(camera.Y(), -1'000'000'000);
  // Two INT32_MAX updates push the accumulated time past INT32_MAX; the position must still end at
  // the target.
  camera.Update(INT32_MAX);
  camera.Update(INT32_MAX);
  EXPECT_EQ(camera.X(), 2'000'000'000);
}

// A record whose fields are the values given, in the saved order.
TMemoryStream Record(std::initializer_list<int32_t> fields, uint8_t type) {
  TMemoryStream stream;
  for (int32_t value : fields) stream.WriteI32(value);
  stream.WriteU8(type);
  // Eight int32 fields, one type byte and 128 zero bytes make 32 + 1 + 128 = 161 bytes, the record
  // size named by the round-trip test.
  for (size_t i = 0; i < 128; ++i) stream.WriteU8(0);
  // Rewinds so that LoadFromStream reads from the first field.
  stream.SetPosition(0);
  return stream;
}

TEST(Camera, RecordRoundTripsIn161Bytes) {
  TCamera camera;
  camera.SetMoveType(4);
  camera.MoveTo(300, -200, 1000);
  camera.Update(250);
  TMemoryStream saved;
  ASSERT_TRUE(camera.SaveToStream(saved));
  ASSERT_EQ(saved.Size(), TCamera::kRecordSize);

  saved.SetPosition(0);
  TCamera loaded;
  ASSERT_TRUE(loaded.LoadFromStream(saved));
  TMemoryStream again;
  loaded.SaveToStream(again);
  // Saving the loaded camera must reproduce the same bytes, including the 250 ms already run and
  // the move type.
  EXPECT_EQ(again.Bytes(), saved.Bytes());
  // 250 ms saved plus 750 ms now completes the 1000 ms move, so the loaded camera lands on the
  // target.
  loaded.Update(750);
  EXPECT_EQ(loaded.X(), 300);
  EXPECT_EQ(loaded.Y(), -200);
}

TEST(Camera, ShortRecordChangesNothing) {
  TCamera camera;
  camera.MoveTo(5, 5, 0);
  camera.Update(0);
  TMemoryStream full = Record({1, 2, 3, 4, 5, 6, 7, 8}, 1);
  TMemoryStream cut;
  // Copies one byte fewer than a full record.
  cut.WriteBuffer(full.Bytes().data(), TCamera::kRecordSize - 1);
  cut.SetPosition(0);
  EXPECT_FALSE(camera.LoadFromStream(cut));
  // The failed load must leave the earlier position of 5 as it was.
  EXPECT_EQ(camera.X(), 5);
}

TEST(Camera, LoadedNegativeElapsedStartsTheMoveAtItsOrigin) {
  for (uint8_t type : {1, 3, 4, 6}) {
    TCamera camera;
    // The seventh field is -500. Every type, including shake type 6, must start within 20 pixels
    // of 100 on the first Update.
    TMemoryStream record = Record({0, 0, 100, 100, 1100, 1100, -500, 1000}, type);
    ASSERT_TRUE(camera.LoadFromStream(record));
    camera.Update(0);
    EXPECT_GE(camera.X(), 80) << int(type);
    EXPECT_LE(camera.X(), 120) << int(type);
  }
}

} // namespace
} // namespace vel
