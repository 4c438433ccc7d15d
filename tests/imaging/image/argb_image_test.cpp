/*
 * Exercises the ARGB image type and the colour helpers. Ids from NextImageId run through 24 bits
 * and wrap, and only some operations give an image a new id. The image tests cover the empty
 * state, the 16384 side limit, a resize the pixel budget refuses, and a borrowed store that stands
 * in for the image's own until it is detached.
 */
#include "imaging/image/argb_image.h"
#include "support/reservation_failures.h"

#include <gtest/gtest.h>

#include <climits>
#include <utility>

namespace vel {
namespace {

// The counter keeps its value between calls, so the loop starts wherever it stands and may take up
// to 16,777,215 draws to reach 0xFFFFFF.
TEST(ImageId, RunsThroughTwentyFourBitsAndWrapsToZero) {
  uint32_t id = NextImageId();
  while (id != 0xFFFFFF) {
    const uint32_t next = NextImageId();
    ASSERT_EQ(next, (id + 1) & 0xFFFFFF);
    id = next;
  }
  EXPECT_EQ(NextImageId(), 0u);
  EXPECT_EQ(NextImageId(), 1u);
}

TEST(ImageId, RenewedOnlyByClearingAndTouching) {
  TARGB8888 image;
  TARGB8888 other;
  other.SetSize(2, 2);
  TPixelStore borrowed(1, 1);
  const struct {
    const char* name;
    std::function<void()> op;
    bool renews;
  } cases[] = {
      {"Clear", [&] { image.Clear(); }, true},
      {"SetSize", [&] { image.SetSize(3, 1); }, true},
      {"Assign", [&] { image.Assign(&other); }, true},
      {"AssignBitmap", [&] { image.AssignBitmap(&borrowed); }, true},
      {"TouchId", [&] { image.TouchId(); }, true},
      {"Assign nothing", [&] { image.Assign(nullptr); }, false},
      {"AttachBitmap", [&] { image.AttachBitmap(&borrowed); }, false},
      {"UpdateHasAlpha", [&] { image.UpdateHasAlpha(); }, false},
  };
  // All cases run on one image in table order, so each operation is judged against the id the
  // operation before it left.
  for (const auto& c : cases) {
    const uint32_t before = image.Id();
    c.op();
    EXPECT_EQ(image.Id() != before, c.renews) << c.name;
  }
}

TEST(ArgbImage, EmptyImageHasNoSizeAndCountsAsHavingAlpha) {
  TARGB8888 image;
  EXPECT_TRUE(image.Empty());
  EXPECT_EQ(image.GetWidth(), 0);
  EXPECT_EQ(image.GetHeight(), 0);
  EXPECT_TRUE(image.HasAlpha());
  TPixelStore store(2, 1);
  image.AttachBitmap(&store);
  image.AttachBitmap(nullptr);
  EXPECT_TRUE(image.Empty());
}

TEST(ArgbImage, SizesBeyondThePictureLimitsLeaveTheImageEmpty) {
  TARGB8888 image;
  image.SetSize(16384, 2);
  EXPECT_EQ(image.GetWidth(), 16384);
  // INT32_MAX on both sides also gives a pixel count far past 32 bits, and that too leaves the
  // image empty.
  for (auto [w, h] : {std::pair{16385, 1}, {1, 16385}, {INT32_MAX, INT32_MAX}}) {
    image.SetSize(w, h);
    EXPECT_TRUE(image.Empty()) << w << "x" << h;
  }
}

TEST(ArgbImage, AResizeTheBudgetRefusesKeepsThePicture) {
  TARGB8888 image;
  image.SetSize(3, 2);
  for (size_t i = 0; i < 6; ++i) image.Store()->pixels[i] = 0x80000000u + uint32_t(i);
  image.UpdateHasAlpha();
  const uint32_t id = image.Id();
  const int64_t held = BudgetInUse(TBudgetKind::Pixels);
  // Each refused attempt must leave the 3 x 2 picture, its alpha, its id and the budget as they
  // were, and exactly one refusal must be seen before the resize goes through.
  const int64_t refusals = test::StepReservationFailures([&] { image.SetSize(40, 30); }, [&](int64_t n, const std::string& message) {
    EXPECT_NE(message.find(kOverBudgetText), std::string::npos) << n;
    ASSERT_EQ(image.GetWidth(), 3) << n;
    EXPECT_EQ(image.GetHeight(), 2) << n;
    EXPECT_EQ(image.Store()->pixels[5], 0x80000005u) << n;
    EXPECT_TRUE(image.HasAlpha()) << n;
    EXPECT_EQ(image.Id(), id) << n;
    EXPECT_EQ(BudgetInUse(TBudgetKind::Pixels), held) << n;
  });
  EXPECT_EQ(refusals, 1);
  EXPECT_EQ(image.GetWidth(), 40);
  // The old store's 3 * 2 * 4 = 24 bytes are given back and the new one's 40 * 30 * 4 = 4800 are
  // charged.
  EXPECT_EQ(BudgetInUse(TBudgetKind::Pixels), held - 24 + 40 * 30 * 4);
}

TEST(ArgbImage, AttachedStoreIsUsedAndNeverScanned) {
  TARGB8888 image;
  image.SetSize(1, 1);
  image.Store()->pixels[0] = 0xFF000000;
  image.UpdateHasAlpha();
  TPixelStore movie(4, 3); // transparent
  image.AttachBitmap(&movie);
  EXPECT_EQ(image.GetWidth(), 4);
  // The attached store is transparent, yet HasAlpha stays false from the opaque own pixel, so
  // UpdateHasAlpha does not scan the borrowed pixels.
  image.UpdateHasAlpha();
  EXPECT_FALSE(image.HasAlpha());
  image.AttachBitmap(nullptr);
  EXPECT_EQ(image.GetWidth(), 1);
}

TEST(ColourFunctions, MatchTheirChannelRules) {
  // Each channel keeps only its low eight bits: 0x1FF and -1 give FF, and 0x102 gives 02.
  EXPECT_EQ(MakeARGB(0x80, 0x1FF, -1, 0x102), 0x80FFFF02u);
  EXPECT_EQ(SwapRedBlue(0x11223344), 0x11443322u);

  const struct {
    uint32_t a, b, sum;
  } sums[] = {{0x10203040, 0x01020304, 0x11223344}, {0xF0F0F0F0, 0x20102030, 0xFFFFFFFF}, {0, 0, 0}};
  for (const auto& s : sums) EXPECT_EQ(AddColorSaturate(s.a, s.b), s.sum) << std::hex << s.a;

  const struct {
    uint32_t c1, c2;
    int32_t w;
    uint32_t blend;
  } blends[] = {
      {0xFF000000, 0x00FFFFFF, 0, 0xFF000000},
      {0xFF000000, 0x00FFFFFF, 255, 0x00FFFFFF},
      // (255 * 127 + 0 * 128) div 255 = 127; (0 * 127 + 255 * 128) div 255 = 128.
      {0xFF000000, 0x00FFFFFF, 128, 0x7F808080},
      // Truncating: (10 * 254 + 11 * 1) div 255 = 10.
      {0x0A0A0A0A, 0x0B0B0B0B, 1, 0x0A0A0A0A},
  };
  for (const auto& b : blends) EXPECT_EQ(BlendARGB(b.c1, b.c2, b.w), b.blend) << b.w;
  EXPECT_TRUE(HasMMX());
}

} // namespace
} // namespace vel
