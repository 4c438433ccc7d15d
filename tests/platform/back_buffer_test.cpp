/*
 * Tests the back buffer and the present-rectangle helpers. Reset makes the buffer, and Lock/Unlock
 * hand out its memory. The buffer keeps one band of written rows, which TakeWrittenRows returns
 * and then clears. Losing the buffer blocks Lock until Restore or another Reset, and either one
 * marks every row written. The present tests place a picture in an area with its aspect kept, tell
 * whole-number scales from the rest, and map area points back to picture pixels.
 */
#include "platform/back_buffer.h"
#include "platform/present_rect.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

TEST(BackBuffer, LockHandsOutThePersistentThirtyTwoBitPixels) {
  TBackBuffer buffer;
  buffer.Reset(5, 3);
  TSurfaceDesc desc;
  ASSERT_TRUE(buffer.Lock(desc));
  EXPECT_EQ(desc.width, 5);
  EXPECT_EQ(desc.height, 3);
  // The pitch is the width times four bytes, 5 × 4 = 20, with no padding at this size.
  EXPECT_EQ(desc.pitch, 20);
  EXPECT_EQ(desc.rgbBitCount, 32);
  EXPECT_EQ(desc.greenMask, 0x0000FF00u);
  // Writes pixel (4, 2), the last column of the last row, so the second Lock can show that the
  // memory outlived Unlock.
  reinterpret_cast<uint32_t*>(desc.bits + desc.pitch * 2)[4] = 0x12345678;
  buffer.Unlock();

  TSurfaceDesc again;
  ASSERT_TRUE(buffer.Lock(again));
  EXPECT_EQ(reinterpret_cast<uint32_t*>(again.bits + again.pitch * 2)[4], 0x12345678u);
}

TEST(BackBuffer, WrittenRowsJoinIntoOneClippedBandUntilTaken) {
  TBackBuffer buffer;
  buffer.Reset(4, 100);
  EXPECT_EQ(buffer.TakeWrittenRows().Count(), 100); // a new buffer goes out whole
  EXPECT_TRUE(buffer.TakeWrittenRows().Empty());

  buffer.MarkRowsWritten(40, 50);
  buffer.MarkRowsWritten(10, 20);
  // The bands 10..20, 40..50 and 95..130 join into one band from 10 to 130, and its bottom is
  // clipped to the height of 100.
  buffer.MarkRowsWritten(95, 130);
  buffer.MarkRowsWritten(-5, -1); // outside: nothing
  const TRowRange rows = buffer.TakeWrittenRows();
  EXPECT_EQ(rows.top, 10);
  EXPECT_EQ(rows.bottom, 100);
  EXPECT_TRUE(buffer.TakeWrittenRows().Empty());
}

TEST(BackBuffer, LostBufferRefusesLockUntilRestoredOrMadeAgain) {
  TBackBuffer buffer;
  TSurfaceDesc desc;
  EXPECT_FALSE(buffer.Lock(desc)); // never made
  buffer.Reset(2, 2);
  buffer.TakeWrittenRows();
  buffer.MarkLost();
  EXPECT_FALSE(buffer.Lock(desc));
  buffer.Restore();
  EXPECT_TRUE(buffer.Lock(desc));
  // A count of 2 is the full height, so the restored buffer reports every row written.
  EXPECT_EQ(buffer.TakeWrittenRows().Count(), 2); // restored memory goes out whole
  buffer.MarkLost();
  buffer.Reset(3, 3);
  EXPECT_TRUE(buffer.Lock(desc));
}

TEST(PresentRect, PictureFitsWithAspectKeptAndCentred) {
  struct Case {
    int32_t pw, ph, aw, ah;
    TPresentRect want;
  };
  // 640x480 into 1920x1080 is limited by height at 2.25, giving width 1440 and 480 spare columns
  // split 240 each side. 1280x720 into 1024x768 is limited by width at 0.8, giving height 576 and
  // 192 spare rows split 96 above and below.
  const Case cases[] = {
      {640, 480, 640, 480, {0, 0, 640, 480}},     // same size: unscaled
      {640, 480, 1280, 960, {0, 0, 1280, 960}},   // whole scale
      {640, 480, 1920, 1080, {240, 0, 1440, 1080}}, // bars left and right
      {1280, 720, 1024, 768, {0, 96, 1024, 576}},   // bars above and below
      {640, 480, 0, 480, {}},                       // nothing to show in
  };
  for (const Case& c : cases)
    EXPECT_EQ(FitPicture(c.pw, c.ph, c.aw, c.ah), c.want) << c.aw << "x" << c.ah;
}

TEST(PresentRect, OnlyWholeScalesAreSharpEveryOtherIsSmooth) {
  struct Case {
    int32_t aw, ah;
    bool whole;
  };
  // 1280x961 fits at exactly 2 with one row left over, and that row goes to a bar. 960x720 is 1.5,
  // and 1000x750 is not a whole multiple either.
  const Case cases[] = {
      {640, 480, true},   {1280, 960, true},  {1920, 1440, true}, {1920, 1080, false}, // 2.25 with bars
      {960, 720, false},  {1000, 750, false}, {1280, 961, true},                       // a spare row is a bar
      {1279, 960, false}, {320, 240, false},  {0, 0, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ScaledByWholeNumber(FitPicture(640, 480, c.aw, c.ah), 640, 480), c.whole) << c.aw << "x" << c.ah;
  // Stretched unevenly, a whole width alone is not enough.
  EXPECT_FALSE(ScaledByWholeNumber({0, 0, 1280, 480}, 640, 480));
}

TEST(PresentRect, AreaPointsMapBackToPicturePixelsClampedAtTheBars) {
  const TPresentRect placed = FitPicture(640, 480, 1920, 1080);
  struct Case {
    int32_t ax, ay, x, y;
  };
  // The picture spans x 240..1679 at scale 2.25. The point (10, 500) lies in the left bar and
  // clamps to x 0, while 500 / 2.25 truncates to y 222. For (1900, 5), x clamps to 639 and 5 /
  // 2.25 truncates to y 2.
  const Case cases[] = {
      {240, 0, 0, 0}, {960, 540, 320, 240}, {1679, 1079, 639, 479}, {10, 500, 0, 222}, {1900, 5, 639, 2},
  };
  for (const Case& c : cases) {
    const TPicturePoint p = AreaToPicture(placed, 640, 480, c.ax, c.ay);
    EXPECT_EQ(p.x, c.x) << c.ax;
    EXPECT_EQ(p.y, c.y) << c.ay;
  }
}

} // namespace
} // namespace vel
