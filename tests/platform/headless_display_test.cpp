/*
 * Tests the headless display, which keeps an in-memory shown frame fed from the 8 by 6 back buffer
 * made in SetUp. A writer locks the buffer, draws, marks the rows it wrote and unlocks. Present
 * then copies only the marked rows unless forced, and counters report flips and the running total
 * of uploaded rows. The shown frame can also be written as a PNG and read back with libpng.
 */
#include "platform/headless_display.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <vector>

#include "platform/sjis.h"
#include "support/temp_dir.h"

namespace vel {
namespace {

class HeadlessDisplay : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_EQ(display.CreateDevice(), 0);
    ASSERT_EQ(display.CreateBackBuffer(8, 6), 0);
  }

  // Fills rows top .. bottom - 1 with `color` and marks only rows markTop .. markBottom - 1.
  void Draw(int32_t top, int32_t bottom, uint32_t color, int32_t markTop, int32_t markBottom) {
    TSurfaceDesc desc;
    ASSERT_TRUE(display.BackBuffer()->Lock(desc));
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = 0; x < desc.width; ++x)
        reinterpret_cast<uint32_t*>(desc.bits + y * desc.pitch)[x] = color;
    display.BackBuffer()->MarkRowsWritten(markTop, markBottom);
    display.BackBuffer()->Unlock();
  }

  // The frame is stored row-major at the back buffer's width of 8, so pixel (x, y) sits at index y
  // * 8 + x.
  uint32_t Shown(int32_t x, int32_t y) const { return display.Frame()[static_cast<size_t>(y * 8 + x)]; }

  // The client size checks below expect 8 by 6 from the back buffer, not these constructor values.
  THeadlessDisplay display{1024, 768};
};

TEST_F(HeadlessDisplay, PresentUploadsOnlyTheRowsWrittenSinceTheLastOne) {
  display.Present(false, false);
  EXPECT_EQ(display.RowsUploaded(), 6); // the new buffer went out whole

  Draw(0, 6, 0xFF00FF00, 2, 4); // the writer touched every row but owned up to two
  display.Present(false, false);
  EXPECT_EQ(display.FlipCount(), 2);
  // RowsUploaded is cumulative: 6 from the first present plus the 2 marked rows (2 and 3) gives 8.
  // The unmarked rows 0, 1, 4 and 5 still show 0.
  EXPECT_EQ(display.RowsUploaded(), 8);
  EXPECT_EQ(Shown(0, 1), 0u);
  EXPECT_EQ(Shown(7, 2), 0xFF00FF00u);
  EXPECT_EQ(Shown(7, 4), 0u);

  display.Present(true, false); // a forced present sends everything
  // A forced present adds all 6 rows, so 8 + 6 = 14.
  EXPECT_EQ(display.RowsUploaded(), 14);
  EXPECT_EQ(Shown(0, 5), 0xFF00FF00u);
}

TEST_F(HeadlessDisplay, FailNextLockLosesTheBufferUntilItIsMadeAgain) {
  TSurfaceDesc desc;
  // The failure lasts beyond one call: both locks fail until CreateBackBuffer replaces the buffer.
  display.FailNextLock();
  EXPECT_FALSE(display.BackBuffer()->Lock(desc));
  EXPECT_FALSE(display.BackBuffer()->Lock(desc));
  ASSERT_EQ(display.CreateBackBuffer(8, 6), 0);
  EXPECT_TRUE(display.BackBuffer()->Lock(desc));
}

TEST_F(HeadlessDisplay, ModeTableFollowsTheBackBufferUnlessInjected) {
  // Without an injected table, the modes come from ScaledPictureModes applied to the back buffer
  // size.
  EXPECT_EQ(display.DisplayModes(), ScaledPictureModes(8, 6));
  display.SetDisplayModes({{640, 480, 16, 60}});
  EXPECT_EQ(display.DisplayModes(), (std::vector<TDisplayMode>{{640, 480, 16, 60}}));
}

TEST_F(HeadlessDisplay, TitleIsShownInUtf8) {
  display.SetTitle(Sjis("ゲーム") + " 1");
  EXPECT_EQ(display.TitleUtf8(), "ゲーム 1");
  EXPECT_EQ(display.ClientWidth(), 8);
  EXPECT_EQ(display.ClientHeight(), 6);
}

TEST_F(HeadlessDisplay, WritesTheShownFrameAsPng) {
  Draw(0, 3, 0xFF112233, 0, 3);
  display.Present(false, false);
  Draw(3, 6, 0xFFFFFFFF, 3, 6);
  // Not presented yet: the PNG holds what the screen shows.
  test::TTempDir dir;
  const auto path = dir.Path() / "frame.png";
  ASSERT_TRUE(display.WriteFramePng(path));

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  EXPECT_EQ(image.width, 8u);
  EXPECT_EQ(image.height, 6u);
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  // The stored pixel 0xFF112233 reads back as R 0x11, G 0x22, B 0x33, so the three low bytes map
  // to red, green and blue from high to low.
  EXPECT_EQ(rgb[0], 0x11);
  EXPECT_EQ(rgb[1], 0x22);
  EXPECT_EQ(rgb[2], 0x33);
  // Index 5 * 8 * 3 is the first byte of row 5 at three bytes per pixel; the white drawn there was
  // never presented.
  EXPECT_EQ(rgb[5 * 8 * 3], 0); // row 5 not shown yet

  // Writing into a folder that does not exist must report failure.
  EXPECT_FALSE(display.WriteFramePng(dir.Path() / "missing" / "frame.png"));
}

} // namespace
} // namespace vel
