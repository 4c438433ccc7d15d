/*
 * Covers TARGB8888::DrawText with fake text slots installed globally. The text is split into
 * Shift-JIS characters, and each is drawn through the chosen slot at the pen position. A missing
 * slot, or a character with zero advance, falls back to slot 0. The advances add up into the
 * extent. The fakes record every call and check that cell size and colour pass through unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/image/argb_image.h"
#include "imaging/text/text_slots.h"
#include "imaging/pictures.h"

namespace vel {
namespace {

struct Call {
  int32_t slot, x, y;
  std::string text;
};

// A slot that records each call and advances by a fixed amount, or by nothing
// for the characters it does not have.
class FakeSlot : public TTextSlot {
public:
  // missing is the one character text for which this slot reports a zero advance.
  FakeSlot(int32_t index, std::vector<Call>& calls, TTextExtent advance, std::string missing = {})
      : index_(index), calls_(calls), advance_(advance), missing_(std::move(missing)) {}
  void DrawString(TPixelStore&, int32_t x, int32_t y, std::string_view text, int32_t cellWidth, int32_t cellHeight,
                  uint32_t colour, bool, TTextExtent& extent) override {
    EXPECT_EQ(cellWidth, 24);
    EXPECT_EQ(cellHeight, 26);
    EXPECT_EQ(colour, 0xFF112233u);
    calls_.push_back({index_, x, y, std::string(text)});
    // A zero extent is how the fake tells DrawText that it lacks a character.
    extent = std::string(text) == missing_ ? TTextExtent{} : advance_;
  }

private:
  int32_t index_;
  std::vector<Call>& calls_;
  TTextExtent advance_;
  std::string missing_;
};

class FakeSlots : public TTextSlots {
public:
  explicit FakeSlots(std::vector<Call>& calls)
      : zero_(0, calls, TTextExtent{10, 11}), three_(3, calls, TTextExtent{20, 21}, "b") {}
  // Only slots 0 and 3 exist; any other index gets null.
  TTextSlot* Slot(int32_t index) override { return index == 0 ? &zero_ : index == 3 ? &three_ : nullptr; }

private:
  FakeSlot zero_, three_;
};

class DrawTextTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The slots are global state; TearDown removes them so no later test reaches this fixture's
    // objects after they are destroyed.
    InstallTextSlots(&slots_);
    test::MakePicture(image_, 8, 8, 0);
  }
  void TearDown() override { InstallTextSlots(nullptr); }

  // Declared before slots_, which keeps a reference to it.
  std::vector<Call> calls_;
  FakeSlots slots_{calls_};
  TARGB8888 image_;
};

TEST_F(DrawTextTest, WalksCharactersAndFallsBackToSlotZero) {
  TTextExtent extent{-1, -1};
  // 0x82 0xA0 is one character, "b" is missing from slot 3, 0xA0 is a single byte.
  image_.DrawText(5, 7, "a\x82\xA0" "b\xA0", 24, 26, 0xFF112233, 3, false, extent);
  std::vector<std::pair<int32_t, std::string>> seen;
  for (const Call& c : calls_) seen.emplace_back(c.slot, c.text);
  EXPECT_EQ(seen, (std::vector<std::pair<int32_t, std::string>>{
                      {3, "a"}, {3, "\x82\xA0"}, {3, "b"}, {0, "b"}, {3, "\xA0"}}));
  // The pen starts at x 5. 'a' advances 20 to 25, and the double-byte character 20 more to 45. "b"
  // on slot 3 gives 0 and is redrawn on slot 0 at the same 45, advancing 10 to 55.
  EXPECT_EQ(calls_[1].x, 25);
  EXPECT_EQ(calls_[3].x, 45);
  EXPECT_EQ(calls_[4].x, 55);
  EXPECT_EQ(calls_[4].y, 7);
  // 20 + 20 + 10 + 20; the zero from slot 3's "b" adds nothing.
  EXPECT_EQ(extent.x, 70);
  EXPECT_EQ(extent.y, 21);
}

TEST_F(DrawTextTest, VerticalTextAdvancesDown) {
  TTextExtent extent;
  image_.DrawText(5, 7, "\xE0\x40\xFF", 24, 26, 0xFF112233, 3, true, extent);
  ASSERT_EQ(calls_.size(), 2u);
  EXPECT_EQ(calls_[0].text, "\xE0\x40");
  EXPECT_EQ(calls_[1].text, "\xFF"); // a lead byte at the end stands alone
  // Vertically the pen moves by the y advance, 7 + 21, and x stays put.
  EXPECT_EQ(calls_[1].y, 28);
  EXPECT_EQ(calls_[1].x, 5);
  EXPECT_EQ(extent.x, 20);
  // 21 + 21 down, and 20 across from one character.
  EXPECT_EQ(extent.y, 42);
}

TEST_F(DrawTextTest, MissingSlotUsesSlotZeroAndEmptyImageDrawsNothing) {
  TTextExtent extent;
  image_.DrawText(0, 0, "xy", 24, 26, 0xFF112233, 5, false, extent);
  EXPECT_EQ(calls_.size(), 2u);
  // Slot 5 does not exist, so both characters use slot 0 at 10 each.
  EXPECT_EQ(extent.x, 20);

  TARGB8888 empty;
  extent = TTextExtent{-1, -1};
  empty.DrawText(0, 0, "xy", 24, 26, 0xFF112233, 3, false, extent);
  EXPECT_EQ(calls_.size(), 2u);
  // An empty image makes no slot calls and leaves the extent as it was.
  EXPECT_EQ(extent.x, -1);
}

} // namespace
} // namespace vel
