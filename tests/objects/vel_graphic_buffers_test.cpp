#include "objects/vel_graphic.h"

#include "base/budget.h"
#include "base/stream.h"
#include "imaging/image/argb_image.h"
#include "support/reservation_failures.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace vel::test {
namespace {

constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kRed = 0xFFFF0000;

std::array<const TARGB8888*, 3> Screens(const TVelGraphic& graphic) {
  return {&graphic.CurrentScreen(), &graphic.CapturedScreen(), &graphic.SpareBuffer()};
}

uint32_t Corner(const TARGB8888& picture) { return picture.Store()->Row(picture.GetHeight() - 1)[picture.GetWidth() - 1]; }

// The screens are resized all together or not at all: every refused
// reservation leaves the three screens, their pictures and the draw list at
// the old size, so a frame still draws and KeepPictures still copies them.
TEST(VelGraphicBuffers, AResizeTheBudgetRefusesKeepsEveryScreen) {
  TVelGraphic graphic;
  graphic.SetScreenSize(64, 48);
  graphic.SetBackColor(kBlue);
  graphic.DrawFrame(false, TVelGraphic::kNoPriority);
  graphic.Freeze(TVelGraphic::kNoPriority);
  graphic.SetBackColor(kRed);
  graphic.DrawFrame(false, TVelGraphic::kNoPriority);
  const uint32_t shown = Corner(graphic.CurrentScreen());
  const int64_t held = BudgetInUse(TBudgetKind::Pixels);

  const int64_t refusals =
      StepReservationFailures([&] { graphic.SetScreenSize(96, 80); }, [&](int64_t n, const std::string& message) {
        EXPECT_NE(message.find(kOverBudgetText), std::string::npos) << n;
        for (const TARGB8888* screen : Screens(graphic)) {
          ASSERT_NE(screen->Store(), nullptr) << n;
          EXPECT_EQ(screen->GetWidth(), 64) << n;
          EXPECT_EQ(screen->GetHeight(), 48) << n;
        }
        EXPECT_EQ(Corner(graphic.CapturedScreen()), kBlue) << n;
        EXPECT_EQ(BudgetInUse(TBudgetKind::Pixels), held) << n;
        graphic.KeepPictures()();
        graphic.InvalidateAll();
        graphic.DrawFrame(false, TVelGraphic::kNoPriority);
        EXPECT_EQ(Corner(graphic.CurrentScreen()), shown) << n;
      });
  EXPECT_GE(refusals, 3);
  for (const TARGB8888* screen : Screens(graphic))
    EXPECT_EQ(screen->GetWidth(), 96);
}

// A reset keeps the size, so it needs no room in the budget.
TEST(VelGraphicBuffers, AResetAtTheSameSizeReservesNothing) {
  TVelGraphic graphic;
  graphic.SetScreenSize(64, 48);
  graphic.SetBackColor(kBlue);
  graphic.DrawFrame(false, TVelGraphic::kNoPriority);
  const int64_t limit = BudgetLimit(TBudgetKind::Pixels);
  SetBudgetLimit(TBudgetKind::Pixels, BudgetInUse(TBudgetKind::Pixels));
  EXPECT_NO_THROW(graphic.Reset());
  SetBudgetLimit(TBudgetKind::Pixels, limit);
  for (const TARGB8888* screen : Screens(graphic)) {
    EXPECT_EQ(screen->GetWidth(), 64);
    EXPECT_EQ(Corner(*screen), TVelGraphic::kOpaqueBlack);
    EXPECT_FALSE(screen->HasAlpha());
  }
}

// A loaded game keeps the pixels its two saved pictures decode to, so that a
// later save writes the same bytes: they count against the pixel budget.
TEST(VelGraphicBuffers, ThePicturesARecordKeepsAreCounted) {
  TVelGraphic saved;
  saved.SetScreenSize(64, 48);
  saved.SetBackColor(kBlue);
  saved.DrawFrame(false, TVelGraphic::kNoPriority);
  saved.StartTransitionIn(1000, TVelGraphic::kNoPriority, "");
  TMemoryStream record;
  ASSERT_TRUE(saved.SaveToStream(record));

  TVelGraphic loaded;
  loaded.SetScreenSize(64, 48);
  const int64_t before = BudgetInUse(TBudgetKind::Pixels);
  record.SetPosition(0);
  ASSERT_TRUE(loaded.LoadFromStream(record));
  EXPECT_EQ(BudgetInUse(TBudgetKind::Pixels) - before, 2 * 64 * 48 * 4);
}

} // namespace
} // namespace vel::test
