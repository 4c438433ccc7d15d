/*
 * Tests TMessageLayout, which reads tagged Shift_JIS text, places each character in a text
 * rectangle, draws it into its surface and reports each glyph to the text slots. TBoxTextSlots
 * records those calls (slot, position, cell size, colour, text) for the tests to compare. The
 * fixture gives a 20 x 20 cell and speed 0, so SetText lays everything out at once. Tests that
 * need timed typing set a speed and drive Update, ResumeAfterPageWait or ShowAll. The cases cover
 * surface drawing and the dirty rectangle, wrapping, alignment, ruby, line limits, undersized
 * areas, page waits and scrolling, vertical writing, default tags and page restore.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "objects/fake_text_slots.h"
#include "objects/messages/message_layout.h"
#include "platform/sjis.h"

namespace vel {
namespace {

using Positions = std::vector<std::pair<int32_t, int32_t>>;

// A layout with 20 x 20 characters in a `width` x `height` area that lays out
// whatever it is given at once.
class MessageLayoutTest : public ::testing::Test {
protected:
  // The loops call this after SetDefaults, so the area, cell size and zero speed hold for every
  // case.
  void Area(int32_t width, int32_t height) {
    layout_.SetTextRect({0, 0, width, height});
    layout_.Values().charW = layout_.Values().charH = 20;
    layout_.Values().defaultSpeed = 0;
  }
  // Positions of the recorded calls for one slot, in draw order. Body text lands in slot 0 here,
  // ruby in slot 7, and [f,2] moves text to slot 2.
  Positions Drawn(int32_t slot = 0) const {
    Positions p;
    for (const test::TGlyphCall& c : slots_.calls)
      if (c.slot == slot) p.emplace_back(c.x, c.y);
    return p;
  }
  // In these tests an untouched or cleared pixel reads 0x00888888.
  uint32_t Pixel(int32_t x, int32_t y) { return layout_.Surface().Store()->Row(y)[x]; }

  test::TBoxTextSlots slots_;
  TMessageLayout layout_;
};

TEST_F(MessageLayoutTest, DrawsCharactersIntoTheSurfaceAndGrowsTheDirtyRectangle) {
  Area(100, 60);
  // [c] sets the colour, [p,10,5] moves the pen, and [f,2] sends the next character to slot 2.
  layout_.SetText(Sjis("[c,$ff102030][p,10,5]あ[f,2]b"));
  ASSERT_EQ(slots_.calls.size(), 2u);
  const test::TGlyphCall& first = slots_.calls[0];
  EXPECT_EQ((std::vector<int32_t>{first.slot, first.x, first.y, first.cellWidth, first.cellHeight}),
            (std::vector<int32_t>{0, 10, 5, 20, 20}));
  EXPECT_EQ(first.colour, 0xff102030u);
  EXPECT_EQ(slots_.calls[1].slot, 2);
  // The single-byte "b" starts right after the 20-wide あ, at 10 + 20 = 30. It is half as wide,
  // which leaves the pen at 40.
  EXPECT_EQ(slots_.calls[1].x, 30);
  EXPECT_EQ(Pixel(10, 5), 0xff102030u);
  EXPECT_EQ(Pixel(39, 24), 0xff102030u);
  EXPECT_EQ(Pixel(40, 5), 0x00888888u);
  EXPECT_EQ(Pixel(9, 5), 0x00888888u);
  // The dirty rectangle reaches two pixels past the drawn cells on the right and bottom: cells
  // cover x 10..39 and y 5..24, giving 42 and 27.
  EXPECT_EQ(layout_.Dirty(), (TLayoutRect{10, 5, 42, 27}));
  EXPECT_EQ(layout_.Values().penX, 40);
  EXPECT_EQ(layout_.Values().state, kTypingIdle);

  // Clear empties the dirty rectangle and repaints the background.
  layout_.Clear();
  EXPECT_TRUE(layout_.DirtyEmpty());
  EXPECT_EQ(Pixel(10, 5), 0x00888888u);
}

TEST_F(MessageLayoutTest, WrapsWithTheForbiddenAtLineStartRules) {
  // Estimate for a two-byte character: 0.5 * 4 * 20 = 40, so x = 60 no longer fits in 100.
  struct Case {
    std::string text;
    Positions drawn;
  } cases[] = {
      {"ああああ", {{0, 0}, {20, 0}, {40, 0}, {0, 20}}},
      {"あああ。", {{0, 0}, {20, 0}, {40, 0}, {60, 0}}},
      {"あああ。。", {{0, 0}, {20, 0}, {40, 0}, {60, 0}, {0, 20}}},
      {"あああ　　　", {{0, 0}, {20, 0}, {40, 0}, {60, 0}, {80, 0}, {100, 0}}},
      {"あああ「", {{0, 0}, {20, 0}, {40, 0}, {0, 20}}},
      {"[pi,0,4]あああい", {{0, 4}, {20, 4}, {40, 4}, {0, 28}}},
      {"あ\r\nい", {{0, 0}, {0, 20}}},
  };
  // A closing 。 may still sit at x 60, but a second one wraps. Full-width spaces never wrap, even
  // past the width. An opening 「 moves to the next line instead of ending this one. With [pi,0,4],
  // lines start at y 4 and 28. CR LF breaks the line.
  for (const Case& c : cases) {
    slots_.calls.clear();
    layout_.SetDefaults();
    Area(100, 200);
    layout_.Clear();
    layout_.SetText(Sjis(c.text));
    EXPECT_EQ(Drawn(), c.drawn) << c.text;
  }
}

// After a break, い starts at lineStart 30. An opening bracket at a line start goes to x 0, and
// what follows it continues from there.
TEST_F(MessageLayoutTest, OpeningBracketsAtALineStartIgnoreTheIndent) {
  Area(100, 200);
  layout_.Values().lineStart = 30;
  layout_.Clear();
  layout_.SetText(Sjis("「あ[n]い[n]（「"));
  EXPECT_EQ(Drawn(), (Positions{{0, 0}, {20, 0}, {30, 20}, {0, 40}, {20, 40}}));
}

// [pc] centres the text in the 200-wide area: 漢字 is 40 wide, so (200 - 40) / 2 = 80, and ab (20
// wide) gives 90. [pi,2,0] moves that start to 88. [pr] ends the text at x 180 in every case. Text
// too wide to place this way starts at 0.
TEST_F(MessageLayoutTest, CentredAndRightAlignedTextIsQueuedAtItsPlace) {
  Area(200, 100);
  struct Case {
    std::string markup;
    Positions drawn;
  } cases[] = {
      {"[pc,漢字]", {{80, 0}, {100, 0}}},
      {"[pc,ab]", {{90, 0}, {100, 0}}},
      {"[pi,2,0][pc,ab]", {{88, 0}, {100, 0}}},
      {"[pr,漢]", {{160, 0}}},
      {"[pr,漢字]", {{140, 0}, {160, 0}}},
      {"[pr,ab]", {{160, 0}, {170, 0}}},
      {"[pc,あいうえおかきくけこさし]", {{0, 0}}},
      {"[pr,あいうえおかきくけこ]", {{0, 0}}},
  };
  for (const Case& c : cases) {
    slots_.calls.clear();
    layout_.SetDefaults();
    Area(200, 100);
    layout_.Clear();
    layout_.SetText(Sjis(c.markup));
    Positions drawn = Drawn();
    // Compares only as many positions as the case lists.
    drawn.resize(std::min(drawn.size(), c.drawn.size()));
    EXPECT_EQ(drawn, c.drawn) << c.markup;
  }
}

TEST_F(MessageLayoutTest, RubyIsCentredAboveItsBase) {
  Area(200, 100);
  // [rs,10,10] sets the ruby cell, [rc] its colour, and [p,0,20] puts the base on y 20.
  layout_.SetText(Sjis("[rs,10,10][rc,$ff00ff00][p,0,20][rb,漢字,かん]"));
  // Base 4 bytes: 40 wide; ruby (4 - 1) bytes: 15 wide; offset (0, -8).
  EXPECT_EQ(Drawn(7), (Positions{{12, 12}, {22, 12}}));
  EXPECT_EQ(Drawn(0), (Positions{{0, 20}, {20, 20}}));
  // The ruby is drawn before its base, so the first call is the ruby, with its own colour and cell
  // width.
  EXPECT_EQ(slots_.calls[0].colour, 0xff00ff00u);
  EXPECT_EQ(slots_.calls[0].cellWidth, 10);
  // Ruby above the first line raises the dirty top from 20 to 12.
  EXPECT_EQ(layout_.Dirty().top, 12);
}

TEST_F(MessageLayoutTest, RubyWithoutColourUsesTheTextColourAndWaitsForALineBreak) {
  Area(100, 100);
  layout_.SetText(Sjis("[c,$ff0000ff][rs,10,10]あああ[rb,漢字,かん]"));
  // After three あ end at x 60, 漢字 moves to the next line, and its ruby goes 8 pixels above that
  // line.
  EXPECT_EQ(Drawn(7), (Positions{{12, 12}, {22, 12}}));
  EXPECT_EQ(Drawn(0), (Positions{{0, 0}, {20, 0}, {40, 0}, {0, 20}, {20, 20}}));
  // Calls 0 to 2 are the three あ, and call 3 is the ruby. With no [rc], the ruby takes the [c]
  // colour.
  EXPECT_EQ(slots_.calls[3].colour, 0xff0000ffu);
}

TEST_F(MessageLayoutTest, LineWidthLimitDropsCharactersUntilTheNextLimit) {
  Area(400, 200);
  // Once a character would pass the 100-pixel limit, characters are dropped, across the [n] as
  // well, until the next [lim]. So the fifth position, (0, 20), is い.
  layout_.SetText(Sjis("[lim,100]ああああああ[n]あ[lim,100]い"));
  EXPECT_EQ(Drawn(), (Positions{{0, 0}, {20, 0}, {40, 0}, {60, 0}, {0, 20}}));
  EXPECT_EQ(slots_.calls.back().text, Sjis("い"));
}

TEST_F(MessageLayoutTest, AreaNarrowerThanOneCharacterDrawsEachAtTheLineStart) {
  // Each character is wider than the area, so each one, the ruby base included, goes on its own
  // line at x 0, and layout still ends idle.
  Area(10, 200);
  layout_.SetText(Sjis("ああ[rb,字,じ]"));
  EXPECT_EQ(Drawn(), (Positions{{0, 0}, {0, 20}, {0, 40}}));
  EXPECT_EQ(layout_.Values().state, kTypingIdle);
}

TEST_F(MessageLayoutTest, CharactersTallerThanTheAreaStillGetDrawn) {
  Area(10, 10);
  layout_.Values().defaultSpeed = 10;
  layout_.SetText(Sjis("あい"));
  // Typing runs through Update, and page waits are resumed by hand. The cap of 10 rounds keeps the
  // test finite if the state never turns idle.
  for (int32_t i = 0; i < 10 && layout_.Values().state != kTypingIdle; ++i) {
    layout_.Update(100);
    if (layout_.Values().state == kTypingPageWait) layout_.ResumeAfterPageWait();
  }
  // Both characters land at (0, 0): い comes after the page turned.
  EXPECT_EQ(Drawn(), (Positions{{0, 0}, {0, 0}}));
  EXPECT_EQ(layout_.Values().state, kTypingIdle);
}

TEST_F(MessageLayoutTest, FullPageWaitsThenScrollsUpByALine) {
  // With this area, two characters fit per line and two lines per page, so the fifth character
  // raises a page wait.
  Area(80, 40);
  layout_.Values().defaultSpeed = 10;
  int32_t pageWaits = 0;
  layout_.Values().autoWait = true;
  // Adding the bool counts only the callbacks that report a page wait.
  layout_.OnAutoWait = [&](bool page) { pageWaits += page; };
  layout_.SetText(Sjis("あいうえおか"));
  layout_.Update(1000);
  EXPECT_EQ(layout_.Values().state, kTypingPageWait);
  EXPECT_EQ(pageWaits, 1);
  EXPECT_EQ(Drawn(), (Positions{{0, 0}, {20, 0}, {0, 20}, {20, 20}}));
  EXPECT_NE(Pixel(0, 20), 0x00888888u);

  // Resuming moves the page up by one 20-pixel line. The lower line becomes background again, the
  // top holds うえ, and the dirty rectangle covers that top line.
  layout_.ResumeAfterPageWait();
  EXPECT_EQ(Pixel(0, 20), 0x00888888u);
  EXPECT_NE(Pixel(0, 0), 0x00888888u);
  EXPECT_EQ(layout_.Dirty(), (TLayoutRect{0, 0, 42, 20}));
  // お and か type into the freed lower line.
  layout_.Update(1000);
  EXPECT_EQ(Drawn().back(), (std::pair<int32_t, int32_t>{20, 20}));
  EXPECT_EQ(layout_.Values().state, kTypingIdle);
}

TEST_F(MessageLayoutTest, AutoScrollAndShowAllScrollInsteadOfWaiting) {
  for (bool autoScroll : {true, false}) {
    slots_.calls.clear();
    layout_.Values().defaultSpeed = autoScroll ? 10 : 50;
    Area(80, 40);
    layout_.Clear();
    layout_.Values().autoScroll = autoScroll;
    layout_.SetText(Sjis("あいうえおか"));
    // autoScroll lets timed typing scroll past the full page. Without it, ShowAll does the same
    // regardless of speed. Either way, all six characters are drawn and the last one ends at (20,
    // 20).
    if (autoScroll) layout_.Update(1000);
    else layout_.ShowAll();
    EXPECT_EQ(layout_.Values().state, kTypingIdle) << autoScroll;
    EXPECT_EQ(Drawn().size(), 6u) << autoScroll;
    EXPECT_EQ(Drawn().back(), (std::pair<int32_t, int32_t>{20, 20})) << autoScroll;
  }
}

TEST_F(MessageLayoutTest, VerticalWritingRunsDownColumnsRightToLeft) {
  Area(100, 100);
  layout_.Values().vertical = true;
  layout_.Clear();
  layout_.SetText(Sjis("あいうえ[n]お"));
  // Columns start at the right edge (100 - 20 = 80) and step left by 20. え wraps to the next
  // column, and [n] starts another.
  EXPECT_EQ(Drawn(), (Positions{{80, 0}, {80, 20}, {80, 40}, {60, 0}, {40, 0}}));
  EXPECT_TRUE(slots_.calls[0].vertical);
}

TEST_F(MessageLayoutTest, ClearRunsTheDefaultTagsDespiteTheMask) {
  Area(100, 100);
  // Clear runs these tags even though tagMask covers size and position. The mask itself stays as
  // it was, and the "x" inside the defaults draws nothing.
  layout_.SetDefaultTags("[s,10,12][c,$ff]x[p,5,6]");
  layout_.Values().tagMask = kTagMaskSize | kTagMaskPosition;
  layout_.Clear();
  const TMessageLayoutValues& v = layout_.Values();
  EXPECT_EQ((std::vector<int32_t>{v.charW, v.charH, v.colour, v.penX, v.penY, v.tagMask}),
            (std::vector<int32_t>{10, 12, 0xff, 5, 6, kTagMaskSize | kTagMaskPosition}));
  EXPECT_TRUE(slots_.calls.empty());
}

TEST_F(MessageLayoutTest, RestoredPageMatchesTheOriginalWithoutWaits) {
  Area(80, 100);
  layout_.Values().defaultSpeed = 10;
  std::string text = Sjis("あ[w,500]い[rb,字,じ]うえお");
  layout_.SetText(text);
  for (int32_t i = 0; i < 3; ++i) layout_.Update(10);
  layout_.Update(1000);
  for (int32_t i = 0; i < 3; ++i) layout_.Update(10);
  auto original = slots_.calls;
  // pendingRead is the byte offset in text up to which the page has been consumed. It must stop
  // short of the end here, so that the restore covers a partial page.
  size_t read = layout_.Values().pendingRead;
  ASSERT_LT(read, text.size());

  slots_.calls.clear();
  // RestorePage lays out text up to read with no waits, making the same calls the timed typing
  // made and leaving the same read offset.
  layout_.RestorePage(text, read);
  EXPECT_EQ(slots_.calls.size(), original.size());
  EXPECT_EQ(Drawn(), (Positions{{0, 0}, {20, 0}, {0, 20}}));
  EXPECT_EQ(layout_.Values().pendingRead, read);

  // Saved while a wait held back the next character: that character stays hidden.
  layout_.Clear();
  layout_.SetText(text);
  layout_.Update(10);
  layout_.Update(10);
  read = layout_.Values().pendingRead;
  slots_.calls.clear();
  layout_.RestorePage(text, read);
  EXPECT_EQ(Drawn(), (Positions{{0, 0}}));

  slots_.calls.clear();
  // size_t(-1) is held to the text length, so the whole page is laid out: six body characters in
  // slot 0, with the ruby left out.
  layout_.RestorePage(text, size_t(-1));
  EXPECT_EQ(layout_.Values().pendingRead, text.size());
  EXPECT_EQ(Drawn().size(), 6u);
}

} // namespace
} // namespace vel
