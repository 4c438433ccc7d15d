/*
 * Tests TImageScrollBar, which pairs a bar image with a thumb image and maps a value from 0 to a
 * maximum onto a track along the bar. The track starts half a thumb in from one end and stops half
 * a thumb before the other. Layout, clicks and drags all convert between track positions and
 * values. Value changes raise OnChange and set a Changed flag that lasts one full update, and the
 * state saves to a record whose inconsistent fields are refused on load.
 */
#include "objects/controls/image_scroll_bar.h"

#include "base/data_access.h"
#include "imaging/abmp_fixtures.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

namespace vel::test {
namespace {

// Bars and thumbs of any size, served through the data-access hook.
class ScrollBarTest : public ::testing::Test {
protected:
  ScrollBarTest() {
    SetExistsHook([this](const std::string& path) { return files.contains(path); });
    SetOpenHook([this](const std::string& path) -> std::unique_ptr<TMemoryStream> {
      const auto it = files.find(path);
      return it == files.end() ? nullptr : std::make_unique<TMemoryStream>(it->second);
    });
  }
  ~ScrollBarTest() override {
    SetExistsHook(nullptr);
    SetOpenHook(nullptr);
  }

  // Loads a w x h thumb and a bw x bh bar that is hit over its whole area.
  void Load(TImageScrollBar& bar, int32_t orientation, int32_t w, int32_t h, int32_t bw, int32_t bh) {
    files["thumb.bmp"] = BmpBytes(w, h, 0xFF0000FF);
    files["bar.bmp"] = BmpBytes(bw, bh, 0xFF00FF00);
    ASSERT_TRUE(bar.LoadFiles("thumb.bmp", "bar.bmp", orientation));
    bar.BarImage().SetHitSize(bw, bh);
    bar.Show();
  }
  // A horizontal bar of 100 x 10 with a thumb of 10 x 10: the track runs from 5 to 95.
  void LoadHorizontal(TImageScrollBar& bar) { Load(bar, TImageScrollBar::Horizontal, 10, 10, 100, 10); }

  CacheScope caches;
  std::map<std::string, Bytes> files;
};

TEST_F(ScrollBarTest, MeasureKeepsTheTrackBetweenHalfThumbsAndNeverEmpty) {
  struct Case {
    int32_t orientation, w, h, bw, bh, start, end;
  };
  // Start is half the thumb along the axis, and end is the bar length less that half, kept at
  // least start + 1: a 40-wide thumb on a 30 bar gives 20 and 10, raised to 21.
  const Case cases[] = {
      {0, 10, 10, 100, 10, 5, 95},
      {0, 7, 3, 100, 10, 3, 97},  // halves truncate
      {1, 8, 20, 12, 200, 10, 190},
      {0, 40, 10, 30, 10, 20, 21}, // the thumb is wider than the bar
      {1, 10, 30, 10, 30, 15, 16}, // the end falls on the start
  };
  for (const Case& c : cases) {
    TImageScrollBar bar;
    Load(bar, c.orientation, c.w, c.h, c.bw, c.bh);
    EXPECT_EQ(bar.TrackStart(), c.start) << c.w << "x" << c.h << " on " << c.bw << "x" << c.bh;
    EXPECT_EQ(bar.TrackEnd(), c.end) << c.w << "x" << c.h << " on " << c.bw << "x" << c.bh;
  }
}

TEST_F(ScrollBarTest, LayoutPlacesTheThumbAtTheValueAboveTheBar) {
  struct Case {
    int32_t orientation, w, h, bw, bh, value, thumbX, thumbY;
  };
  // Thumb X is bar x + start + value * (end - start) / max - half a thumb: 10 + 5 + 50 * 90 / 100
  // - 5 = 55. Across the axis the thumb is centred: 20 + (10 - 4) / 2 = 23.
  const Case cases[] = {
      {0, 10, 10, 100, 10, 0, 10, 20},  {0, 10, 10, 100, 10, 50, 55, 20}, {0, 10, 10, 100, 10, 100, 100, 20},
      {0, 10, 4, 100, 10, 50, 55, 23}, // centred across the bar
      {1, 8, 20, 12, 200, 25, 12, 65}, // 20 + 10 + 25 * 180 / 100 - 10
  };
  for (const Case& c : cases) {
    TImageScrollBar bar;
    Load(bar, c.orientation, c.w, c.h, c.bw, c.bh);
    bar.SetPosition(10, 20, 5);
    bar.SetValue(c.value);
    bar.Layout();
    EXPECT_EQ(bar.Thumb().X(), c.thumbX) << "value " << c.value;
    EXPECT_EQ(bar.Thumb().Y(), c.thumbY) << "value " << c.value;
    // The thumb's z is 10 more than the bar's z of 5.
    EXPECT_EQ(bar.Thumb().Z(), 15);
    EXPECT_EQ(bar.BarImage().X(), 10);
    EXPECT_EQ(bar.BarImage().Y(), 20);
  }
}

TEST_F(ScrollBarTest, ClickGivesTheNearestValueWithHalvesToEven) {
  struct Case {
    int32_t max, x, value;
  };
  // Value is (x - start) * max / (end - start), rounded to nearest with ties to even and clamped
  // to 0..max; 0.5 rounds to 0 and 2.5 to 2.
  const Case cases[] = {
      {3, 20, 0},   // 15 * 3 / 90 = 0.5
      {3, 50, 2},   // 1.5
      {3, 80, 2},   // 2.5
      {3, 81, 3},   // 2.53
      {100, 50, 50}, {100, 6, 1}, // 1.1
      {100, 1, 0},  // before the track
      {100, 99, 100}, // past it
      {INT32_MAX, 50, 1073741824}, // 45 * max / 90 = 1073741823.5, no overflow
  };
  for (const Case& c : cases) {
    TImageScrollBar bar;
    LoadHorizontal(bar);
    bar.SetMax(c.max);
    bar.SetValue(1);
    bar.MouseButton(255, c.x, 5);
    EXPECT_EQ(bar.Value(), c.value) << "max " << c.max << " x " << c.x;
  }
}

TEST_F(ScrollBarTest, ThumbOfAHugeValueStaysOnTheTrack) {
  TImageScrollBar bar;
  LoadHorizontal(bar);
  bar.SetMax(INT32_MAX);
  bar.ChangeValue(1073741824);
  EXPECT_EQ(bar.Thumb().X(), 45); // 5 + 1073741824 * 90 / max - 5
  bar.ChangeValue(INT32_MAX);
  // At the maximum, the thumb reaches end - half a thumb = 95 - 5 = 90.
  EXPECT_EQ(bar.Thumb().X(), 90);
}

TEST_F(ScrollBarTest, DraggingFollowsOnlyWhileHeldAndStopsAtBothEnds) {
  TImageScrollBar bar;
  LoadHorizontal(bar);
  // At x 100 the bar covers 100 to 199, and its track runs from 105 to 195.
  bar.SetPosition(100, 50, 0);
  int changes = 0;
  bar.OnChange = [&] { ++changes; };
  bar.MouseMove(0, 150, 55); // not held
  EXPECT_EQ(bar.Value(), 0);
  // HeldButton makes a move a drag: (150 - 105) * 100 / 90 = 50.
  bar.MouseMove(TImageScrollBar::HeldButton, 150, 55);
  EXPECT_EQ(bar.Value(), 50);
  bar.MouseMove(TImageScrollBar::HeldButton, 199, 55); // past the end of the track
  EXPECT_EQ(bar.Value(), 100);
  bar.MouseMove(TImageScrollBar::HeldButton, 250, 55); // off the bar: unchanged
  EXPECT_EQ(bar.Value(), 100);
  bar.MouseMove(TImageScrollBar::HeldButton, 100, 55); // before the start
  EXPECT_EQ(bar.Value(), 0);
  bar.MouseMove(TImageScrollBar::HeldButton, 101, 55); // same value: no change
  // The three events are the moves to 50, 100 and 0, and the thumb for 0 sits at the bar's x.
  EXPECT_EQ(changes, 3);
  EXPECT_EQ(bar.Thumb().X(), 100);
}

TEST_F(ScrollBarTest, ValueMaximumAndTheChangeEvent) {
  TImageScrollBar bar;
  LoadHorizontal(bar);
  int changes = 0;
  bar.OnChange = [&] { ++changes; };
  bar.ChangeValue(50);
  bar.ChangeValue(50);
  EXPECT_EQ(changes, 1);
  // A maximum of 0 is ignored, and 100 is kept.
  bar.SetMax(0);
  EXPECT_EQ(bar.Max(), 100);
  bar.SetMax(10);
  EXPECT_EQ(bar.Max(), 10);
  // Lowering the maximum clamps the value from 50 to 10 without an OnChange event.
  EXPECT_EQ(bar.Value(), 10);
  bar.ChangeValue(-5);
  EXPECT_EQ(bar.Value(), 0);
  bar.SetValue(99);
  EXPECT_EQ(bar.Value(), 10);
  // The two events are ChangeValue to 50 and to -5, which is clamped to 0; SetValue clamps 99 to
  // 10 without an event.
  EXPECT_EQ(changes, 2);
}

TEST_F(ScrollBarTest, ChangeStaysVisibleForOneFullUpdate) {
  TImageScrollBar bar;
  LoadHorizontal(bar);
  bar.ChangeValue(30);
  EXPECT_TRUE(bar.Changed());
  bar.Update(1, 16);
  // Changed survives the first update after a change and clears on the second.
  EXPECT_TRUE(bar.Changed());
  bar.Update(1, 16);
  EXPECT_FALSE(bar.Changed());
  bar.Update(1, 16);
  EXPECT_FALSE(bar.Changed());
}

TEST_F(ScrollBarTest, RecordReadsBackToTheSameBytes) {
  TImageScrollBar bar;
  Load(bar, TImageScrollBar::Vertical, 8, 20, 12, 200);
  bar.SetPosition(10, 20, 5);
  bar.SetMax(40);
  bar.ChangeValue(12);
  TMemoryStream first;
  ASSERT_TRUE(bar.SaveToStream(first));

  TImageScrollBar again;
  first.SetPosition(0);
  ASSERT_TRUE(again.LoadFromStream(first));
  // Loading consumes the whole record.
  EXPECT_EQ(first.Remaining(), 0);
  EXPECT_EQ(again.Value(), 12);
  EXPECT_EQ(again.Max(), 40);
  EXPECT_EQ(again.Orientation(), TImageScrollBar::Vertical);
  EXPECT_EQ(again.TrackEnd(), 190);
  EXPECT_EQ(again.ThumbFile(), "thumb.bmp");
  EXPECT_EQ(again.BarFile(), "bar.bmp");
  EXPECT_TRUE(again.Changed());
  EXPECT_EQ(again.Thumb().Y(), bar.Thumb().Y());
  TMemoryStream second;
  ASSERT_TRUE(again.SaveToStream(second));
  // Saving the loaded bar yields identical bytes, so every saved field came back.
  EXPECT_EQ(second.Bytes(), first.Bytes());

  // A bar never loaded has a track too.
  TImageScrollBar fresh;
  TMemoryStream empty;
  ASSERT_TRUE(fresh.SaveToStream(empty));
  empty.SetPosition(0);
  // A bar with no images still saves a record that loads back.
  EXPECT_TRUE(TImageScrollBar().LoadFromStream(empty));
}

TEST_F(ScrollBarTest, RecordThatWouldDivideByZeroIsRefused) {
  TImageScrollBar bar;
  LoadHorizontal(bar);
  TMemoryStream saved;
  ASSERT_TRUE(bar.SaveToStream(saved));
  // Offsets in the state block: track start 12, end 16, orientation 36, maximum 300.
  struct Case {
    const char* what;
    size_t offset;
    int32_t value;
  };
  const Case cases[] = {
      {"maximum 0", 300, 0}, {"negative maximum", 300, -7}, {"end on the start", 16, 5},
      {"end before the start", 16, -40}, {"unknown orientation", 36, 2},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = saved.Bytes();
    // Writes the 32-bit value little-endian over the field at the given offset.
    for (int i = 0; i < 4; ++i) bytes[c.offset + size_t(i)] = uint8_t(uint32_t(c.value) >> (8 * i));
    TMemoryStream record(std::move(bytes));
    TImageScrollBar loaded;
    // Each case gives the value mapping a zero or negative span or names no known orientation, so
    // the load fails.
    EXPECT_FALSE(loaded.LoadFromStream(record)) << c.what;
    loaded.MouseButton(255, 50, 5); // and the bar stays usable
    // After a refused load, the bar keeps its defaults, including the maximum 100.
    EXPECT_EQ(loaded.Max(), 100) << c.what;
  }
  std::vector<uint8_t> cut(saved.Bytes().begin(), saved.Bytes().begin() + 700);
  TMemoryStream shortRecord(std::move(cut));
  // A record cut at 700 bytes is refused.
  EXPECT_FALSE(TImageScrollBar().LoadFromStream(shortRecord));
}

} // namespace
} // namespace vel::test
