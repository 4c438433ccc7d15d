/*
 * Runs message markup tags through a layout and checks the layout values that result. Each case
 * builds a fresh layout over a 200 x 100 text area, sets the markup, runs one layout step, then
 * picks out a few values with a small lambda and compares them with the expected list. Further
 * tests cover the line-start offset, the no-wait flag, tag masks that swallow tags, and the way a
 * pitch change moves the pen.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "objects/fake_text_slots.h"
#include "objects/messages/message_layout.h"

namespace vel {
namespace {

using V = TMessageLayoutValues;

// A 200 x 100 area; the tags of `markup` run in one step (no characters).
struct TaggedLayout {
  // Records any text-drawing calls, so the masked-tag test can check that none were made.
  test::TBoxTextSlots slots;
  TMessageLayout layout;
  // The mask goes into tagMask before SetText, so the tags it covers are dropped during the single
  // step.
  explicit TaggedLayout(const std::string& markup, int32_t mask = 0) {
    layout.SetTextRect({0, 0, 200, 100});
    layout.Values().tagMask = mask;
    layout.SetText(markup);
    layout.LayoutStep(false);
  }
};

// `read` picks a few values out of the layout, and they must equal `expected` element by element.
struct TagCase {
  std::string markup;
  std::function<std::vector<int32_t>(const V&)> read;
  std::vector<int32_t> expected;
};

auto Pen = [](const V& v) { return std::vector<int32_t>{v.penX, v.penY}; };
auto Size = [](const V& v) { return std::vector<int32_t>{v.charW, v.charH}; };
// penY is read as well because a pitch change can push the pen down: "[pi,3,4]" moves penY from 0
// to 4.
auto Pitch = [](const V& v) { return std::vector<int32_t>{v.pitchX, v.pitchY, v.penY}; };
auto Colour = [](const V& v) { return std::vector<int32_t>{v.colour}; };
auto Font = [](const V& v) { return std::vector<int32_t>{v.font}; };
// The typing state is read with the wait because a wait tag leaves the layout in kTyping.
auto Wait = [](const V& v) { return std::vector<int32_t>{v.waitMs, v.state}; };
auto Speed = [](const V& v) { return std::vector<int32_t>{v.speedOverride}; };
auto Limit = [](const V& v) { return std::vector<int32_t>{v.lineLimit, v.lineUsed}; };
auto Ruby = [](const V& v) {
  return std::vector<int32_t>{v.rubyColour, v.rubyFont, v.rubyW, v.rubyH, v.rubyPitchX, v.rubyPitchY,
                              v.rubyOffsetX, v.rubyOffsetY};
};

// Pen cases, worked from the expected values. "[p,999,-5]" is clamped into the area as (200, 0).
// "[pp,50,25]" gives 50% of 200 = 100 and 25% of 100 = 25. From y 20, "[n]" adds the line height
// of 32, giving 52. "[n,7]" gives 27, "[np,50]" gives 20 + 16 = 36 and "[nnp,25]" gives 20 + 8 =
// 28. "[i,15]" moves x from 10 to 25, and a negative indent stops at 0. An unknown tag such as
// "[zz,5]" leaves the pen where it was.
TEST(MessageTagsTest, EachTagWithAndWithoutArguments) {
  // More worked values. "[sp,50,200]" scales the default 32 to 16 and 64, and "[pip,50,150]"
  // scales the current pitch of 10 and 20 to 5 and 30. With pitch 8, "[ip,50]" gives 50% of 32 + 8
  // = 20. A bare "[s]" or "[c]" returns to the earlier value, and a second bare tag brings back
  // the tagged one. The ruby defaults are colour -1, font 7, size 12 x 12 and offset (0, -8). A
  // bare "[rp]" gives a y offset of -12, the negative of the ruby height.
  const TagCase cases[] = {
      {"[p,10,20]", Pen, {10, 20}},
      {"[p,999,-5]", Pen, {200, 0}},
      {"[p,10,20][p,5]", Pen, {0, 0}},
      {"[pp,50,25]", Pen, {100, 25}},
      {"[p,10,20][pp]", Pen, {0, 0}},
      {"[s,10,12]", Size, {10, 12}},
      {"[s,x,y]", Size, {32, 32}},
      {"[s,10,12][s]", Size, {32, 32}},
      {"[s,10,12][s][s]", Size, {10, 12}},
      {"[sp,50,200]", Size, {16, 64}},
      {"[sp,50,50][sp]", Size, {32, 32}},
      {"[pi,3,4]", Pitch, {3, 4, 4}},
      {"[pi,a,b]", Pitch, {32, 32, 32}},
      {"[pi,3,4][pi]", Pitch, {0, 0, 4}},
      {"[pi,10,20][pip,50,150]", Pitch, {5, 30, 30}},
      {"[pi,10,20][pip,50,50][pip]", Pitch, {10, 20, 20}},
      {"[c,$ff0000]", Colour, {0xff0000}},
      {"[c,zz]", Colour, {-1}},
      {"[c,$ff0000][c]", Colour, {-1}},
      {"[c,$ff0000][c][c]", Colour, {0xff0000}},
      {"[f,3]", Font, {3}},
      {"[f,8]", Font, {0}},
      {"[f,3][f]", Font, {0}},
      {"[f,3][f,8][f]", Font, {0}},
      {"[w,250]", Wait, {250, kTyping}},
      {"[w]", Wait, {100, kTyping}},
      {"[w,x]", Wait, {100, kTyping}},
      {"[spd,5]", Speed, {5}},
      {"[spd,5][spd]", Speed, {-1}},
      {"[spd,x]", Speed, {-1}},
      {"[lim,100]", Limit, {100, 0}},
      {"[lim]", Limit, {0, 0}},
      {"[p,10,20][i,15]", Pen, {25, 20}},
      {"[p,10,20][i,-100]", Pen, {0, 20}},
      {"[p,10,20][i]", Pen, {10, 20}},
      {"[pi,8,0][ip,50]", Pen, {20, 0}},
      {"[ip]", Pen, {0, 0}},
      {"[ip,x]", Pen, {32, 0}},
      {"[p,10,20][n]", Pen, {0, 52}},
      {"[p,10,20][n,7]", Pen, {0, 27}},
      {"[p,10,20][np,50]", Pen, {0, 36}},
      {"[p,10,20][np]", Pen, {0, 52}},
      {"[p,10,20][np,x]", Pen, {0, 52}},
      {"[p,10,20][nnp]", Pen, {0, 52}},
      {"[p,10,20][nnp,x]", Pen, {0, 52}},
      {"[p,10,20][nnp,25]", Pen, {0, 28}},
      {"[p,10,20][zz,5]", Pen, {10, 20}},
      {"[rc,$123456]", Ruby, {0x123456, 7, 12, 12, 0, 0, 0, -8}},
      {"[rc,$123456][rc]", Ruby, {-1, 7, 12, 12, 0, 0, 0, -8}},
      {"[rf,3]", Ruby, {-1, 3, 12, 12, 0, 0, 0, -8}},
      {"[rf,x]", Ruby, {-1, 0, 12, 12, 0, 0, 0, -8}},
      {"[rf,3][rf]", Ruby, {-1, 7, 12, 12, 0, 0, 0, -8}},
      {"[rs,20,22]", Ruby, {-1, 7, 20, 22, 0, 0, 0, -8}},
      {"[rs,a,b]", Ruby, {-1, 7, 32, 32, 0, 0, 0, -8}},
      {"[rs,20,22][rs,1]", Ruby, {-1, 7, 12, 12, 0, 0, 0, -8}},
      {"[rpi,3,4]", Ruby, {-1, 7, 12, 12, 3, 4, 0, -8}},
      {"[rpi,3,4][rpi]", Ruby, {-1, 7, 12, 12, 0, 0, 0, -8}},
      {"[rp,3,4]", Ruby, {-1, 7, 12, 12, 0, 0, 3, 4}},
      {"[rp,a,b]", Ruby, {-1, 7, 12, 12, 0, 0, 0, 0}},
      {"[rp]", Ruby, {-1, 7, 12, 12, 0, 0, 0, -12}},
  };
  for (const TagCase& c : cases) {
    // A new layout per case, so no tag state carries over from one case to the next.
    TaggedLayout t(c.markup);
    EXPECT_EQ(c.read(t.layout.Values()), c.expected) << c.markup;
  }
}

TEST(MessageTagsTest, LineStartTagsIgnoreTheLineStartOffset) {
  for (std::string markup : {"[p,10,20][nn]", "[p,10,20][nn,5]"}) {
    test::TBoxTextSlots slots;
    TMessageLayout layout;
    layout.SetTextRect({0, 0, 200, 100});
    // The line-start offset is 30, so a plain "[n]" afterwards starts the new line at x 30.
    layout.Values().lineStart = 30;
    layout.SetText(markup + "[n]");
    layout.LayoutStep(false);
    EXPECT_EQ(layout.Values().penX, 30) << markup;
    // The same layout runs again with the tag alone. Here the pen lands at x 0, since the
    // line-start tags do not use the offset.
    layout.SetText(markup);
    layout.LayoutStep(false);
    EXPECT_EQ(layout.Values().penX, 0) << markup;
  }
}

TEST(MessageTagsTest, NoWaitFlagSkipsWaits) {
  test::TBoxTextSlots slots;
  TMessageLayout layout;
  // With noWait set, "[w,500]" leaves waitMs at 0, whereas without the flag a wait tag sets it.
  layout.Values().noWait = true;
  layout.SetText("[w,500]");
  layout.LayoutStep(false);
  EXPECT_EQ(layout.Values().waitMs, 0);
}

// For each tag paired with its mask bit, the tag must be read to its end, insert nothing and draw
// nothing. Every checked value must also equal those of a layout given empty text.
TEST(MessageTagsTest, MaskedTagsAreConsumedWithoutEffect) {
  const std::pair<std::string, int32_t> cases[] = {
      {"[p,10,20]", kTagMaskPosition},   {"[pp,50,50]", kTagMaskPosition}, {"[s,10,10]", kTagMaskSize},
      {"[sp,50,50]", kTagMaskSize},      {"[pi,5,5]", kTagMaskPitch},      {"[pip,50,50]", kTagMaskPitch},
      {"[c,$ff]", kTagMaskColour},       {"[f,3]", kTagMaskFont},          {"[w,100]", kTagMaskWait},
      {"[n]", kTagMaskLineBreak},        {"[np,50]", kTagMaskLineBreak},   {"[nn]", kTagMaskLineStart},
      {"[nnp,50]", kTagMaskLineStart},   {"[i,10]", kTagMaskIndent},       {"[ip,50]", kTagMaskIndent},
      {"[pc,ab]", kTagMaskCentre},       {"[pr,ab]", kTagMaskRight},       {"[lim,5]", kTagMaskLimit},
      {"[spd,5]", kTagMaskSpeed},        {"[rb,ab,c]", kTagMaskRuby},      {"[rc,$ff]", kTagMaskRubyColour},
      {"[rf,3]", kTagMaskRubyFont},      {"[rs,5,5]", kTagMaskRubySize},   {"[rp,5,5]", kTagMaskRubyPosition},
      {"[rpi,5,5]", kTagMaskRubyPitch},
  };
  TaggedLayout plain("");
  const V& p = plain.layout.Values();
  for (const auto& [markup, bit] : cases) {
    TaggedLayout masked(markup, bit);
    const V& m = masked.layout.Values();
    EXPECT_TRUE(masked.slots.calls.empty()) << markup;
    // The read position reaching the end of the pending text shows that the masked tag was still
    // consumed.
    EXPECT_EQ(m.pendingRead, m.pending.size()) << markup;
    EXPECT_EQ(m.inserted, "") << markup;
    EXPECT_EQ((std::vector<int32_t>{m.penX, m.penY, m.charW, m.charH, m.pitchX, m.pitchY, m.colour, m.font,
                                    m.waitMs, m.speedOverride, m.lineLimit}),
              (std::vector<int32_t>{p.penX, p.penY, p.charW, p.charH, p.pitchX, p.pitchY, p.colour, p.font,
                                    p.waitMs, p.speedOverride, p.lineLimit}))
        << markup;
    EXPECT_EQ(Ruby(m), Ruby(p)) << markup;
    EXPECT_EQ(m.state, kTypingIdle) << markup;
  }
}

TEST(MessageTagsTest, PitchPushesThePenDownOnlyWhenAboveIt) {
  // The pen is already at y 40, below the pitch of 10, so it stays at 40.
  TaggedLayout low("[p,0,40][pi,0,10]");
  EXPECT_EQ(low.layout.Values().penY, 40);
  TaggedLayout vertical("");
  vertical.layout.Values().vertical = true;
  // Clear runs after vertical is set, and penY is read afterwards as the baseline that "[pi,0,10]"
  // must leave unchanged.
  vertical.layout.Clear();
  int32_t y = vertical.layout.Values().penY;
  vertical.layout.SetText("[pi,0,10]");
  vertical.layout.LayoutStep(false);
  EXPECT_EQ(vertical.layout.Values().penY, y);
}

} // namespace
} // namespace vel
