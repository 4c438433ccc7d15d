/*
 * Checks that picture loading cannot be pushed into huge allocations. BMP RLE, PNG and JPEG files
 * that declare large sizes in few bytes are refused while the pixel budget's peak stays under 1
 * MiB, and JPEGs with too many scans are refused by both the image loader and the movie row
 * loader. The TBudgetKind::Pixels budget counts pixel stores, JPEG coefficient buffers and cached
 * pictures; tests read its in-use total and peak through PeakReservedBy and lower its limit with
 * BudgetScope. Genuine large pictures must still load, failed loads must leave the total
 * unchanged, and reservations from many threads must balance.
 */
#include "imaging/hostile_pictures.h"
#include "imaging/abmp_fixtures.h"
#include "imaging/image_fixtures.h"

#include "base/stream.h"
#include "imaging/animation/animation_bmp.h"
#include "imaging/image/argb_image.h"
#include "imaging/image/caches.h"
#include "imaging/image/image_codecs.h"
#include "imaging/image/jpeg_bounds.h"
#include "imaging/image/jpeg_loader.h"
#include "imaging/image/pixel_budget.h"
#include "platform/dialogs.h"
#include "platform/sjis.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

namespace vel {
namespace {

constexpr int64_t kMiB = int64_t(1) << 20;

// The most bytes reserved at once while `load` runs, beyond those held before.
template <typename Load> int64_t PeakReservedBy(Load&& load) {
  // Reading the in-use total before resetting the peak lets the result exclude what other images
  // already hold.
  const int64_t before = BudgetInUse(TBudgetKind::Pixels);
  ResetBudgetPeak(TBudgetKind::Pixels);
  load();
  return BudgetPeak(TBudgetKind::Pixels) - before;
}

// Lowers the budget to what is held now plus `room` for the scope.
class BudgetScope {
public:
  explicit BudgetScope(int64_t room) : old_(BudgetLimit(TBudgetKind::Pixels)) { SetBudgetLimit(TBudgetKind::Pixels, BudgetInUse(TBudgetKind::Pixels) + room); }
  // Restores the saved limit when the scope ends, even after a failed assertion.
  ~BudgetScope() { SetBudgetLimit(TBudgetKind::Pixels, old_); }
  // Copies are deleted so the old limit is restored exactly once.
  BudgetScope(const BudgetScope&) = delete;
  BudgetScope& operator=(const BudgetScope&) = delete;

private:
  int64_t old_;
};

std::vector<uint8_t> Png(int32_t w, int32_t h, uint32_t colour) {
  TPixelStore picture(w, h);
  std::fill(picture.pixels.begin(), picture.pixels.end(), colour);
  return test::MakePng(picture, test::TPngLayout::Rgba);
}

// RLE8 rows of one palette colour in runs of at most 255, each row ended.
std::vector<uint8_t> UniformRle8(int32_t w, int32_t h) {
  std::vector<uint8_t> data;
  for (int32_t y = 0; y < h; ++y) {
    // Each run is a count of at most 255 and palette index 1. For w = 2048 that is eight runs of
    // 255 and one of 8, 18 bytes, plus the two-byte {0, 0} end of line.
    for (int32_t x = 0; x < w; x += 255) data.insert(data.end(), {uint8_t(std::min(255, w - x)), 1});
    data.insert(data.end(), {0, 0});
  }
  // {0, 1} ends the bitmap.
  data.insert(data.end(), {0, 1});
  std::vector<uint8_t> out = test::BmpHeaders(uint32_t(w), uint32_t(h), 8, 1, 256, uint32_t(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// A picture made of blank rows, each only ended: two bytes a row.
std::vector<uint8_t> BlankRowsRle8(int32_t w, int32_t h) {
  // The data is two bytes per row plus the two-byte end of bitmap, so 640 × 480 needs only 962
  // bytes.
  std::vector<uint8_t> out = test::BmpHeaders(uint32_t(w), uint32_t(h), 8, 1, 256, uint32_t(h) * 2 + 2);
  for (int32_t y = 0; y < h; ++y) out.insert(out.end(), {0, 0});
  out.insert(out.end(), {0, 1});
  return out;
}

// One row of palette colour 1, then the end of the picture.
std::vector<uint8_t> OneRowRle8(int32_t w, int32_t h) {
  std::vector<uint8_t> data;
  for (int32_t x = 0; x < w; x += 255) data.insert(data.end(), {uint8_t(std::min(255, w - x)), 1});
  // {0, 0} ends the only row and {0, 1} ends the picture, leaving every other row unwritten; in a
  // bottom-up BMP that row is the bottom one.
  data.insert(data.end(), {0, 0, 0, 1});
  std::vector<uint8_t> out = test::BmpHeaders(uint32_t(w), uint32_t(h), 8, 1, 256, uint32_t(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// Deltas of 255 pixels across and 255 rows down to the far corner, which gets
// one pixel, then the end of the picture.
std::vector<uint8_t> DeltaSkipRle8(int32_t w, int32_t h) {
  std::vector<uint8_t> data;
  // Steps until both x and y reach the last column and row. For 4096 × 4096 that is 16 steps of
  // 255 and one of 15 in each direction, 17 deltas.
  for (int32_t x = 0, y = 0; x < w - 1 || y < h - 1;) {
    const int32_t dx = std::min(255, w - 1 - x), dy = std::min(255, h - 1 - y);
    data.insert(data.end(), {0, 2, uint8_t(dx), uint8_t(dy)});
    x += dx;
    y += dy;
  }
  // {1, 1} is a run of one pixel of index 1 at the corner reached, then {0, 1} ends the picture.
  data.insert(data.end(), {1, 1, 0, 1});
  std::vector<uint8_t> out = test::BmpHeaders(uint32_t(w), uint32_t(h), 8, 1, 256, uint32_t(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  return out;
}

// Up to 4096 on a side an RLE picture loads whatever its data covers (the
// rest is opaque black); above that it must still be plausible.
TEST(PictureBounds, RlePicturesEndingEarlyLoadUpTo4096OnASide) {
  // x and y count rows from the top. OneRowRle8 fills the bottom row, y = h - 1, and the far
  // corner DeltaSkipRle8 reaches is the top-right pixel.
  const struct {
    const char* name;
    std::vector<uint8_t> file;
    bool loads;
    int32_t x, y; // the one pixel written, from the top left
  } cases[] = {
      {"one row of 64 x 64", OneRowRle8(64, 64), true, 0, 63},
      {"deltas over 64 x 64", DeltaSkipRle8(64, 64), true, 63, 0},
      {"one row of 4096 x 4096", OneRowRle8(4096, 4096), true, 4095, 4095},
      {"deltas over 4096 x 4096", DeltaSkipRle8(4096, 4096), true, 4095, 0},
      {"one row of 4097 x 4096", OneRowRle8(4097, 4096), false, 0, 0},
      {"one row of 4096 x 4097", OneRowRle8(4096, 4097), false, 0, 0},
      {"deltas over 4096 x 4097", DeltaSkipRle8(4096, 4097), false, 0, 0},
  };
  for (const auto& c : cases) {
    TMemoryStream stream(c.file);
    TARGB8888 image;
    if (!c.loads) {
      // Past 4096 on either side the same early-ending data is refused by throwing.
      EXPECT_THROW(image.LoadFromStream(&stream, "a.bmp"), EImageError) << c.name;
      continue;
    }
    ASSERT_NO_THROW(image.LoadFromStream(&stream, "a.bmp")) << c.name;
    // The written pixel reads 0xFF404040, and the same column in a neighbouring row, never
    // written, reads opaque black.
    EXPECT_EQ(image.Store()->Row(c.y)[c.x], 0xFF404040u) << c.name;
    EXPECT_EQ(image.Store()->Row(c.y == 0 ? 1 : 0)[c.x], 0xFF000000u) << c.name;
  }
}

struct THostileCase {
  const char* name;
  std::vector<uint8_t> (*make)();
};

// Covers RLE8 and RLE4 BMPs, a BMP with headers only, a PNG and a JPEG, each named with the
// extension LoadFromStream is given.
const THostileCase kHostile[] = {
    {"rle8.bmp", test::HostileRle8Bmp}, {"rle4.bmp", test::HostileRle4Bmp},
    {"header.bmp", test::HostileHeaderOnlyBmp}, {"tiny.png", test::HostilePng},
    {"tiny.jpg", test::HostileJpeg},
};

TEST(PictureBounds, TinyFilesDeclaringHugePicturesAreRefusedBeforeAllocating) {
  TScriptedDialogs dialogs; // the JPEG's refusal message is answered, not shown
  for (const THostileCase& c : kHostile) {
    const std::vector<uint8_t> file = c.make();
    TARGB8888 image;
    // The catch checks the message only when the load throws; a load that reports through a dialog
    // instead is judged by the empty image and the peak alone.
    const int64_t peak = PeakReservedBy([&] {
      TMemoryStream stream(file);
      try {
        image.LoadFromStream(&stream, c.name);
      } catch (const EImageError& error) {
        // The message is the file name followed by a fixed Sjis text.
        EXPECT_EQ(error.what(), std::string(c.name) + Sjis("の読み込みに失敗しました")) << c.name;
      }
    });
    EXPECT_TRUE(image.Empty()) << c.name;
    // A peak under 1 MiB shows the declared size was refused before its pixels were reserved.
    EXPECT_LT(peak, kMiB) << c.name;

    // A cache Acquire must fail the same way, returning null instead of throwing, with the same
    // small peak.
    TARGB8888Manager cache(0);
    const int64_t cachedPeak = PeakReservedBy([&] {
      TMemoryStream stream(file);
      EXPECT_EQ(cache.Acquire(stream, int64_t(file.size()), c.name), nullptr) << c.name;
    });
    EXPECT_LT(cachedPeak, kMiB) << c.name;
  }
}

TEST(PictureBounds, AnimationsOfManyHostilePicturesReserveNothingLarge) {
  // Covers plain and cached loading with 3 or 255 frames, so refusals must not add up across
  // frames.
  for (const bool cached : {false, true}) {
    for (const int count : {3, 255}) {
      std::unique_ptr<test::CacheScope> caches;
      if (cached) caches = std::make_unique<test::CacheScope>();
      TAnimationBmp anim(nullptr, 0);
      const std::vector<uint8_t> file = test::HostileAnimation(count);
      const int64_t peak = PeakReservedBy([&] { test::Load(anim, file); });
      EXPECT_LT(peak, kMiB) << count << (cached ? " cached" : "");
      // Every frame keeps its slot even though none has a picture.
      ASSERT_EQ(anim.Images().items.size(), size_t(count));
      for (const auto& item : anim.Images().items) EXPECT_EQ(item->GetImage(), nullptr);
    }
  }
}

TEST(PictureBounds, MovieJpegFramesAreBoundedToo) {
  // Accepts every picture and discards rows, so only the loader's own bounds can refuse the file.
  struct TNoSink final : TJpegRowSink {
    bool Begin(int32_t, int32_t, int32_t) override { return true; }
    void GreyRow(const uint8_t*, int32_t) override {}
    void ColourRow(const uint8_t*, int32_t) override {}
  } sink;
  const std::vector<uint8_t> jpeg = test::HostileJpeg();
  EXPECT_THROW(TJpegLoader().Decode(jpeg.data(), jpeg.size(), sink), EImageError);
}

// A picture loaded as a script loads it, and the JPEG row loader the movies use.
TEST(PictureBounds, JpegsStartingMoreScansThanTheLimitAreRefused) {
  struct TNoSink final : TJpegRowSink {
    bool Begin(int32_t, int32_t, int32_t) override { return true; }
    void GreyRow(const uint8_t*, int32_t) override {}
    void ColourRow(const uint8_t*, int32_t) override {}
  } sink;
  // Exactly the limit is accepted; one more, or far more, is refused.
  for (const int scans : {kJpegScanLimit, kJpegScanLimit + 1, 2000}) {
    const std::vector<uint8_t> file = test::RepeatedScanJpeg(64, scans);
    const bool accepted = scans <= kJpegScanLimit;
    TScriptedDialogs dialogs; // the rejected-JPEG message
    TARGB8888 image;
    TMemoryStream stream(file);
    // LoadFromStream does not throw here: a refused JPEG leaves the image empty and shows one
    // dialog, which TScriptedDialogs answers.
    image.LoadFromStream(&stream, "scans.jpg");
    EXPECT_EQ(image.GetWidth(), accepted ? 64 : 0) << scans;
    EXPECT_EQ(dialogs.Shown().size(), accepted ? 0u : 1u) << scans;
    if (accepted)
      EXPECT_TRUE(TJpegLoader().Decode(file.data(), file.size(), sink)) << scans;
    else
      EXPECT_THROW(TJpegLoader().Decode(file.data(), file.size(), sink), EImageError) << scans;
  }
}

TEST(PictureBounds, LargeLegitimatePicturesStillLoad) {
  TPixelStore grey(2048, 2048);
  std::fill(grey.pixels.begin(), grey.pixels.end(), 0xFF808080u);
  const struct {
    const char* name;
    std::vector<uint8_t> file;
    int32_t width, height;
  } cases[] = {
      // Uniform pictures compress about as far as each format allows.
      {"flat.png", Png(4096, 4096, 0xFF336699u), 4096, 4096},
      {"flat.bmp", UniformRle8(2048, 2048), 2048, 2048},
      {"blank.bmp", BlankRowsRle8(640, 480), 640, 480},
      {"flat.jpg", test::MakeJpeg(grey, true, 10), 2048, 2048},
      {"flatcolour.jpg", test::MakeJpeg(grey, false, 10), 2048, 2048},
  };
  for (const auto& c : cases) {
    TMemoryStream stream(c.file);
    TARGB8888 image;
    // These files are small for the sizes they declare, like the hostile ones, yet must pass the
    // same checks; the 4096 × 4096 PNG alone needs 64 MiB of pixels.
    ASSERT_TRUE(image.LoadFromStream(&stream, c.name)) << c.name;
    EXPECT_EQ(image.GetWidth(), c.width) << c.name;
    EXPECT_EQ(image.GetHeight(), c.height) << c.name;
  }
}

TEST(PixelBudget, LoadPastTheBudgetFailsWithTheLoadErrorAndFreeingGivesItBack) {
  const int64_t held = BudgetInUse(TBudgetKind::Pixels);
  const std::vector<uint8_t> png = Png(256, 256, 0xFF102030u); // 256 KiB of pixels
  // The images are declared after this scope, so they are destroyed before the old limit comes
  // back.
  BudgetScope budget(kMiB);
  auto load = [&](TARGB8888& image) {
    TMemoryStream stream(png);
    image.LoadFromStream(&stream, "a.png");
  };
  std::vector<TARGB8888> images(5);
  // Four loads fill the 1 MiB of room exactly. The fourth fitting shows a PNG load reserves no
  // more than its 256 KiB at once when only that much is left.
  for (int i = 0; i < 4; ++i) load(images[size_t(i)]);
  EXPECT_EQ(BudgetInUse(TBudgetKind::Pixels), held + kMiB);
  try {
    load(images[4]);
    ADD_FAILURE() << "a load past the budget succeeded";
  } catch (const EImageError& error) {
    EXPECT_EQ(error.what(), std::string("a.png") + Sjis("の読み込みに失敗しました") + " (over the memory budget)");
  }
  EXPECT_TRUE(images[4].Empty());
  // The failed load gives back whatever it reserved.
  EXPECT_EQ(BudgetInUse(TBudgetKind::Pixels), held + kMiB);

  images[0].Clear();
  // Clearing one image returns its 256 KiB, making room for the retried fifth load.
  EXPECT_EQ(BudgetInUse(TBudgetKind::Pixels), held + 3 * kMiB / 4);
  load(images[4]);
  EXPECT_FALSE(images[4].Empty());
  images.clear();
  EXPECT_EQ(BudgetInUse(TBudgetKind::Pixels), held);
}

// Not the broken-JPEG message box: the load error, with the reason.
TEST(PixelBudget, AJpegPastTheBudgetFailsWithTheLoadError) {
  TPixelStore grey(256, 256);
  const std::vector<uint8_t> jpeg = test::MakeJpeg(grey, false);
  // 64 KiB of room against the 256 KiB the pixels need.
  BudgetScope budget(64 * 1024);
  TScriptedDialogs dialogs;
  TMemoryStream stream(jpeg);
  TARGB8888 image;
  try {
    image.LoadFromStream(&stream, "a.jpg");
    ADD_FAILURE() << "a load past the budget succeeded";
  } catch (const EImageError& error) {
    EXPECT_EQ(error.what(), std::string("a.jpg") + Sjis("の読み込みに失敗しました") + " (over the memory budget)");
  }
  // The budget refusal throws rather than showing the dialog a malformed JPEG gets.
  EXPECT_TRUE(dialogs.Shown().empty());
  EXPECT_TRUE(image.Empty());
}

TEST(PixelBudget, EveryWayOfMakingPixelsIsCounted) {
  const int64_t held = BudgetInUse(TBudgetKind::Pixels);
  BudgetScope budget(kMiB);
  TARGB8888 a, b;
  a.SetSize(512, 256); // 512 KiB
  EXPECT_EQ(BudgetInUse(TBudgetKind::Pixels), held + kMiB / 2);
  // Assign reserves a second 512 KiB for b's own pixels.
  b.Assign(&a);
  EXPECT_EQ(BudgetInUse(TBudgetKind::Pixels), held + kMiB);
  TARGB8888 c;
  EXPECT_THROW(c.Assign(&a), EImageError);
  // Even 4 bytes beyond the room throws, and c is left empty.
  EXPECT_THROW(c.SetSize(1, 1), EImageError);
  EXPECT_TRUE(c.Empty());
  b.Clear();
  {
    TPixelStore moved(512, 256);
    // Moving a store keeps a single reservation: after b.Clear the total rose by 512 KiB for this
    // store and stays there.
    TPixelStore target = std::move(moved);
    EXPECT_EQ(BudgetInUse(TBudgetKind::Pixels), held + kMiB);
    // With the budget full, TryMakePixelStore answers null instead of throwing.
    EXPECT_EQ(TryMakePixelStore(1, 1), nullptr);
  }
  // Destroying both the moved-from and the moved-to store releases one reservation, leaving a's
  // 512 KiB.
  EXPECT_EQ(BudgetInUse(TBudgetKind::Pixels), held + kMiB / 2);
}

TEST(PixelBudget, ProgressiveJpegsAlsoReserveTheirCoefficients) {
  const TPixelStore photo = test::PhotoLike(256, 128, false);
  // 256 × 128 pixels of 4 bytes is 131072. The coefficients are 32 × 16 blocks of 8 × 8 pixels at
  // 128 bytes a block, which is 65536.
  const int64_t pixels = 256 * 128 * 4, coefficients = 32 * 16 * 128; // one grey component
  const std::vector<uint8_t> jpeg = test::MakeJpeg(photo, true, 90, true);
  const int64_t held = BudgetInUse(TBudgetKind::Pixels);
  TARGB8888 image;
  const int64_t peak = PeakReservedBy([&] {
    TMemoryStream stream(jpeg);
    ASSERT_TRUE(image.LoadFromStream(&stream, "p.jpg"));
  });
  // Pixels and coefficients are both held at the peak.
  EXPECT_EQ(peak, pixels + coefficients);
  EXPECT_EQ(BudgetInUse(TBudgetKind::Pixels), held + pixels); // the coefficients are given back
  image.Clear();

  TScriptedDialogs dialogs;
  // Four bytes short of that peak makes the load fail as a budget error, again without a dialog.
  BudgetScope budget(pixels + coefficients - 4);
  TMemoryStream stream(jpeg);
  EXPECT_THROW(image.LoadFromStream(&stream, "p.jpg"), EImageError);
  EXPECT_TRUE(image.Empty());
  EXPECT_TRUE(dialogs.Shown().empty());
}

TEST(PixelBudget, IdleCachedPicturesGiveWayToANewLoad) {
  test::CacheScope caches;
  ARGB8888Cache()->SetLimit(int64_t(1) << 30); // idle pictures stay
  const std::vector<uint8_t> first = Png(512, 256, 0xFF000001u), second = Png(512, 256, 0xFF000002u);
  // Each PNG needs 512 KiB and the room is 768 KiB, so the second load fits only if the idle first
  // picture is dropped.
  BudgetScope budget(3 * kMiB / 4);
  TMemoryStream a(first), b(second);
  TARGB8888* idle = ARGB8888Cache()->Acquire(a, int64_t(first.size()), "first.png");
  ASSERT_NE(idle, nullptr);
  // Released but still cached: idle, not gone.
  ARGB8888Cache()->Release(idle);
  ASSERT_NE(ARGB8888Cache()->FindEntry("first.png"), nullptr);
  TARGB8888* loaded = ARGB8888Cache()->Acquire(b, int64_t(second.size()), "second.png");
  ASSERT_NE(loaded, nullptr);
  // The new load evicted the idle picture instead of failing.
  EXPECT_EQ(ARGB8888Cache()->FindEntry("first.png"), nullptr);
}

TEST(PixelBudget, ReservationsFromManyThreadsBalance) {
  const int64_t held = BudgetInUse(TBudgetKind::Pixels);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([t] {
      for (int i = 0; i < 2000; ++i) {
        // Widths 1 to 17 vary the sizes; each store and its copy reserve and release concurrently
        // across 8 threads of 2000 iterations.
        TPixelStore store(1 + (i + t) % 17, 3);
        TPixelStore copy = store;
      }
    });
  for (auto& thread : threads) thread.join();
  // A lost update to the shared total would leave it different from held.
  EXPECT_EQ(BudgetInUse(TBudgetKind::Pixels), held);
}

} // namespace
} // namespace vel
