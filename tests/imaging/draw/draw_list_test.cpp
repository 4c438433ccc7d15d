/*
 * Tests TARGB8888CellDraw, a draw list that renders queued commands into a target image in
 * horizontal bands of 60 rows. Render draws the background and the commands below a priority
 * limit, and redraws a changed band in three consecutive frames before leaving it alone. Commands
 * past MaxCommands are ignored, each band holds at most 64 records, and an after-image averages
 * old frames until Reset. Parallel rendering must match serial rendering, and PresentToSurface
 * copies only drawn bands to a display.
 */
#include "imaging/draw/draw_list.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/surface.h"

namespace vel {
namespace {

constexpr uint32_t Black = 0xFF000000;
constexpr uint32_t Red = 0xFFFF0000;
constexpr uint32_t Green = 0xFF00FF00;

// UpdateHasAlpha runs after the fill so the image's alpha flag matches its new pixels.
void Fill(TARGB8888& image, int32_t w, int32_t h, uint32_t colour) {
  image.SetSize(w, h);
  std::fill(image.Store()->pixels.begin(), image.Store()->pixels.end(), colour);
  image.UpdateHasAlpha();
}

uint32_t Pixel(TARGB8888& image, int32_t x, int32_t y) { return image.Store()->Row(y)[x]; }

struct Screen {
  TARGB8888 target;
  TARGB8888CellDraw list;
  // The default 64 x 180 screen gives three bands of 60 rows.
  explicit Screen(int32_t w = 64, int32_t h = 180) {
    target.SetSize(w, h);
    list.ResizeToImage(&target);
  }
  std::vector<int32_t> Drawn() {
    std::vector<int32_t> bands;
    for (int32_t b = 0; b < list.BandCount(); ++b)
      if (list.BandDrawn(b)) bands.push_back(b);
    return bands;
  }
  void Sprite(const TARGB8888& image, int32_t x, int32_t y, int32_t priority = 0) {
    // Queues the whole image at (x, y) with opacity 255, the identity stage (add 0, mul 0xFFFFFF)
    // and mode 2.
    list.AddDraw(x, y, 0, 0, image.GetWidth(), image.GetHeight(), priority, 0, &image, 0, 255, 0, 0xFFFFFF, 2);
  }
};

TEST(DrawList, BandCountFollowsHeight) {
  // The band count is the height divided by 60, rounded up and at least 1, so 601 gives 11.
  for (auto [height, bands] : {std::pair{600, 10}, {601, 11}, {60, 1}, {59, 1}}) {
    TARGB8888CellDraw list;
    list.SetScreenSize(64, height);
    EXPECT_EQ(list.BandCount(), bands) << height;
  }
}

TEST(DrawList, EmptyFrameDrawsBackgroundInEveryBand) {
  Screen s;
  s.list.Render(0xFF102030, false, 65535);
  EXPECT_EQ(s.Drawn(), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(Pixel(s.target, 10, 0), 0xFF102030u);
  EXPECT_EQ(Pixel(s.target, 62, 179), 0xFF102030u);
}

// A freshly sized list draws every band in the first three renders and none in the fourth.
TEST(DrawList, ChangedBandIsDrawnInThreeFramesThenLeftAlone) {
  Screen s;
  TARGB8888 sprite;
  Fill(sprite, 4, 4, Red);
  for (int i = 0; i < 3; ++i) {
    s.list.Render(Black, false, 65535);
    EXPECT_EQ(s.Drawn().size(), 3u);
  }
  s.list.Render(Black, false, 65535);
  EXPECT_TRUE(s.Drawn().empty());

  std::vector<std::vector<int32_t>> drawn;
  for (int frame = 0; frame < 5; ++frame) {
    // Frame 0 puts the sprite in band 1 (rows 60 to 119), and later frames put it in band 2 (rows
    // 120 to 179).
    s.Sprite(sprite, 8, frame == 0 ? 70 : 130);
    s.list.Render(Black, false, 65535);
    drawn.push_back(s.Drawn());
  }
  // Frame 0 changes band 1; frame 1 moves the sprite to band 2, changing both,
  // which are then drawn in two more frames and left alone.
  EXPECT_EQ(drawn[0], (std::vector<int32_t>{1}));
  EXPECT_EQ(drawn[1], (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(drawn[2], (std::vector<int32_t>{1, 2}));
  EXPECT_EQ(drawn[3], (std::vector<int32_t>{1, 2}));
  EXPECT_TRUE(drawn[4].empty());
  EXPECT_EQ(Pixel(s.target, 8, 130), Red);
  EXPECT_EQ(Pixel(s.target, 8, 70), Black);
}

TEST(DrawList, ResetFrameRedrawsEveryBand) {
  Screen s;
  for (int i = 0; i < 4; ++i) s.list.Render(Black, false, 65535);
  // ResetFrame makes the next render draw every band again, even after the list has settled.
  s.list.ResetFrame();
  s.list.Render(Black, false, 65535);
  EXPECT_EQ(s.Drawn(), (std::vector<int32_t>{0, 1, 2}));
}

TEST(DrawList, ZeroExtentRules) {
  TARGB8888CellDraw list;
  TARGB8888 image;
  Fill(image, 8, 8, Red);
  // A fill whose corners coincide is dropped, while one with equal x but different y is kept.
  list.AddFill(5, 5, 5, 5, 0, 0, Red, 1);
  EXPECT_EQ(list.CommandCount(), 0);
  list.AddFill(5, 5, 5, 9, 0, 0, Red, 1);
  EXPECT_EQ(list.CommandCount(), 1);
  // A rotated command holds a centre and scales, not a rectangle.
  list.AddRotated(400, 400, 400, 400, 0, 0, 8, 8, 0, 1000, &image, 0, 255, 0, 0xFFFFFF, 2);
  EXPECT_EQ(list.CommandCount(), 2);
}

TEST(DrawList, CommandsPastTheLimitAreIgnoredButTheBackgroundStays) {
  Screen s;
  TARGB8888 sprite;
  Fill(sprite, 2, 2, Red);
  // The list is filled to MaxCommands with 1 x 1 fills, so the sprite is not queued. The
  // background still covers every band.
  for (int i = 0; i < TARGB8888CellDraw::MaxCommands; ++i) s.list.AddFill(0, 0, 1, 1, 0, 0, 0x80000000, 2);
  s.Sprite(sprite, 10, 10);
  EXPECT_EQ(s.list.CommandCount(), TARGB8888CellDraw::MaxCommands);
  s.list.Render(Green, false, 65535);
  EXPECT_EQ(Pixel(s.target, 10, 10), Green);
  EXPECT_EQ(Pixel(s.target, 40, 150), Green);
}

TEST(DrawList, BandHoldsAtMost64RecordsAndAnOpaqueFullBandDrawResetsIt) {
  // A 200 x 60 screen is one band. With the background in record 0, dots 0 to 62 fit, so the dot
  // at x 126 is missing.
  Screen s(200, 60);
  TARGB8888 dot;
  Fill(dot, 2, 2, Red);
  for (int i = 0; i < 70; ++i) s.Sprite(dot, 2 * i, 10);
  s.list.Render(Black, false, 65535);
  // The background takes the first record.
  EXPECT_EQ(Pixel(s.target, 2 * 62, 10), Red);
  EXPECT_EQ(Pixel(s.target, 2 * 63, 10), Black);

  TARGB8888 wall;
  Fill(wall, 200, 60, Green);
  // The wall at priority 1 covers the whole band opaquely, so the records before it are dropped.
  // The five priority-2 dots after it fit and draw over it, while the priority-0 dots stay hidden.
  for (int i = 0; i < 70; ++i) s.Sprite(dot, 2 * i, 10, 0);
  s.Sprite(wall, 0, 0, 1);
  for (int i = 0; i < 5; ++i) s.Sprite(dot, 2 * i, 30, 2);
  s.list.Render(Black, false, 65535);
  EXPECT_EQ(Pixel(s.target, 0, 10), Green);
  EXPECT_EQ(Pixel(s.target, 8, 30), Red);
  EXPECT_EQ(Pixel(s.target, 150, 30), Green);
}

TEST(DrawList, InvalidateRectRedrawsExactlyItsBands) {
  Screen s(64, 300);
  for (int i = 0; i < 4; ++i) s.list.Render(Black, false, 65535);
  // Rows 130 to 200 lie in bands 2 (120 to 179) and 3 (180 to 239), and only these redraw.
  s.list.InvalidateRect(0, 130, 10, 200);
  s.list.Render(Black, false, 65535);
  EXPECT_EQ(s.Drawn(), (std::vector<int32_t>{2, 3}));
}

TEST(DrawList, WholeTurnAtUnitScaleIsAPlainDraw) {
  TARGB8888 image;
  Fill(image, 10, 6, Red);
  image.Store()->pixels[3] = Green;
  Screen a, b;
  // Scales of 4096 are unit, and an angle of 4096 is a whole turn. Centred at (30, 40), the 10 x 6
  // image must equal a plain draw at (25, 37).
  a.list.AddRotated(30, 40, 4096, 4096, 0, 0, 10, 6, 0, 4096, &image, 0, 255, 0, 0xFFFFFF, 2);
  b.Sprite(image, 25, 37);
  a.list.Render(Black, false, 65535);
  b.list.Render(Black, false, 65535);
  EXPECT_EQ(a.target.Store()->pixels, b.target.Store()->pixels);
}

TEST(DrawList, AfterImageAveragesUntilReset) {
  Screen s;
  TARGB8888 sprite;
  Fill(sprite, 4, 4, 0xFFFFFFFF);
  s.list.Render(Black, false, 65535);
  s.Sprite(sprite, 8, 8);
  s.list.Render(Black, false, 65535);
  EXPECT_EQ(Pixel(s.target, 8, 8), 0xFFFFFFFFu);
  s.list.AddAfterImage();
  s.list.Render(Black, false, 65535);
  // The sprite is gone; its trail halves every frame (alpha too).
  EXPECT_EQ(Pixel(s.target, 8, 8), 0xFE7F7F7Fu);
  s.list.Render(Black, false, 65535);
  EXPECT_EQ(Pixel(s.target, 8, 8), 0xFE3F3F3Fu);
  s.list.Reset();
  s.list.Render(Black, false, 65535);
  EXPECT_EQ(Pixel(s.target, 8, 8), Black);
}

TEST(DrawList, RowsBeyond1024AndSwappedSourceRectanglesAreDrawn) {
  Screen s(64, 1200);
  TARGB8888 sprite;
  Fill(sprite, 4, 4, Red);
  // The source rectangle (4,4)-(0,0) is swapped, and the target row 1100 lies beyond 1024.
  s.list.AddDraw(8, 1100, 4, 4, 0, 0, 0, 0, &sprite, 0, 255, 0, 0xFFFFFF, 2);
  s.list.Render(Black, false, 65535);
  EXPECT_EQ(Pixel(s.target, 8, 1100), Red);
  EXPECT_EQ(Pixel(s.target, 11, 1103), Red);
  EXPECT_EQ(Pixel(s.target, 8, 1199), Black);
}

TEST(DrawList, PriorityLimitLeavesOutHigherPriorities) {
  Screen s;
  TARGB8888 sprite;
  Fill(sprite, 4, 4, Red);
  s.Sprite(sprite, 8, 8, 5);
  // Priority 5 is left out under a limit of 5, so commands draw only below the limit.
  s.list.Render(Black, false, 5);
  EXPECT_EQ(Pixel(s.target, 8, 8), Black);
}

TEST(DrawList, ParallelRenderEqualsSerialRender) {
  std::mt19937 rng(7);
  std::vector<std::unique_ptr<TARGB8888>> images;
  for (int i = 0; i < 6; ++i) {
    images.push_back(std::make_unique<TARGB8888>());
    images.back()->SetSize(int32_t(rng() % 90 + 2), int32_t(rng() % 90 + 2));
    for (auto& p : images.back()->Store()->pixels) p = rng();
    images.back()->UpdateHasAlpha();
  }
  // Both screens replay the same seeded command stream every frame. The streams add an after-image
  // in frame 3 and pass true as the second Render argument on odd frames.
  Screen serial(320, 400), parallel(320, 400);
  serial.list.SetParallel(false);
  for (int frame = 0; frame < 6; ++frame) {
    for (Screen* s : {&serial, &parallel}) {
      std::mt19937 cmd(uint32_t(frame) * 31 + 1);
      for (int i = 0; i < 120; ++i) {
        const TARGB8888& image = *images[cmd() % images.size()];
        int32_t x = int32_t(cmd() % 360) - 20, y = int32_t(cmd() % 440) - 20;
        int32_t mode = int32_t(cmd() % 8) + 1, opacity = int32_t(cmd() % 256);
        switch (cmd() % 4) {
        case 0:
          s->list.AddDraw(x, y, 0, 0, image.GetWidth(), image.GetHeight(), int32_t(cmd() % 4), 0, &image, 0, opacity,
                          cmd() & 0xFFFFFF, cmd() & 0xFFFFFF, mode);
          break;
        case 1:
          s->list.AddStretch(x, y, x + int32_t(cmd() % 200), y + int32_t(cmd() % 200), 0, 0, image.GetWidth(),
                             image.GetHeight(), 1, 0, &image, 0, opacity, 0, 0xFFFFFF, mode);
          break;
        case 2:
          s->list.AddRotated(x, y, int32_t(cmd() % 8192) + 1, int32_t(cmd() % 8192) + 1, 0, 0, image.GetWidth(),
                             image.GetHeight(), 2, int32_t(cmd() % 4096), &image, 0, opacity, 0, 0xFFFFFF, mode);
          break;
        default:
          s->list.AddFill(x, y, x + int32_t(cmd() % 100), y + int32_t(cmd() % 100), 3, 0, cmd(), mode);
          break;
        }
      }
      if (frame == 3) s->list.AddAfterImage();
      s->list.Render(0xFF203040, frame % 2 == 1, 65535);
    }
    ASSERT_EQ(serial.target.Store()->pixels, parallel.target.Store()->pixels) << frame;
  }
}

class FakeDisplay : public TPresentTarget, public TLockableSurface {
public:
  // The fake gives a 32-bit surface with a pitch of w * 4 and records every flip and every row
  // range written.
  explicit FakeDisplay(int32_t w, int32_t h) : pixels(size_t(w) * size_t(h)), w_(w), h_(h) {}
  TLockableSurface* BackBuffer() override { return this; }
  bool Flip(bool force) override {
    flips.push_back(force);
    return true;
  }
  bool Lock(TSurfaceDesc& desc) override {
    desc = {reinterpret_cast<uint8_t*>(pixels.data()), w_, h_, w_ * 4, 32, 0xFF00};
    return true;
  }
  void Unlock() override {}
  void MarkRowsWritten(int32_t top, int32_t bottom) override { rows.emplace_back(top, bottom); }

  std::vector<uint32_t> pixels;
  std::vector<bool> flips;
  std::vector<std::pair<int32_t, int32_t>> rows;

private:
  int32_t w_, h_;
};

TEST(DrawList, PresentWritesOnlyTheDrawnBands) {
  Screen s(64, 300);
  FakeDisplay display(64, 300);
  TARGB8888 sprite;
  Fill(sprite, 4, 4, Red);
  // Four renders settle the list, so only the sprites' bands 1 (rows 60 to 119) and 4 (rows 240 to
  // 299) are drawn and presented. Row 10 is never copied and keeps the display's zero.
  for (int i = 0; i < 4; ++i) s.list.Render(Black, false, 65535);
  s.Sprite(sprite, 8, 70);
  s.Sprite(sprite, 8, 250);
  s.list.Render(Black, false, 65535);
  s.list.PresentToSurface(&display, false, false);
  EXPECT_EQ(display.rows, (std::vector<std::pair<int32_t, int32_t>>{{60, 120}, {240, 300}}));
  EXPECT_EQ(display.flips, std::vector<bool>{true});
  EXPECT_EQ(display.pixels[70 * 64 + 8], Red);
  EXPECT_EQ(display.pixels[10 * 64 + 8], 0u);

  // With its first argument true, the present copies all 300 rows, so row 10 now shows the black
  // background.
  s.list.PresentToSurface(&display, true, false);
  EXPECT_EQ(display.rows.back(), (std::pair<int32_t, int32_t>{0, 300}));
  EXPECT_EQ(display.pixels[10 * 64 + 8], Black);
}

} // namespace
} // namespace vel
