/*
 * Exercises TImageLib on files served from memory. It covers moves, fades and easing curves,
 * anchors and hit tests, and the gates that decide whether drawing yields a command. It also
 * covers pointer-driven motions, reload rules, layer slots, drawn rectangles, saturation at the
 * int32 limits, and the save record, including refusal of damaged records. The fixture installs
 * exists and open hooks over the files map, counts opens per name and removes the hooks when
 * destroyed. Tests see drawing by counting the commands Draw adds to a fresh list.
 */
#include "objects/image_lib.h"

#include "base/data_access.h"
#include "imaging/abmp_fixtures.h"
#include "imaging/animation/animation_sound.h"
#include "imaging/draw/draw_list.h"
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>

namespace vel::test {
namespace {

// Serves named files through the data-access hook and counts the opens.
class ImageLibTest : public ::testing::Test {
protected:
  // The hooks capture this, so the destructor must clear them before the map they read is
  // destroyed.
  ImageLibTest() {
    SetExistsHook([this](const std::string& path) { return files.contains(path); });
    SetOpenHook([this](const std::string& path) -> std::unique_ptr<TMemoryStream> {
      const auto it = files.find(path);
      if (it == files.end()) return nullptr;
      // Only opens that succeed are counted, so a missing name never appears in opens.
      ++opens[path];
      return std::make_unique<TMemoryStream>(it->second);
    });
  }
  ~ImageLibTest() override {
    SetExistsHook(nullptr);
    SetOpenHook(nullptr);
  }

  // An animation of motions by name, each one picture layer of the whole picture.
  static Bytes Animation(std::vector<std::string> motions, int32_t pictures = 1) {
    TABMPSpec spec;
    spec.width = 10;
    spec.height = 6;
    for (const std::string& name : motions) spec.motions.push_back({name, {Layer({Key(0), Key(1000)})}});
    for (int32_t i = 0; i < pictures; ++i) spec.pictures.push_back({"p" + std::to_string(i), 0, BmpBytes(10, 6, ~0u)});
    return WriteABMP(spec);
  }

  // Draws one pass into a fresh list and answers its command count, which tells whether the image
  // drew at all.
  int32_t Commands(TImageLib& image, int32_t pass = 1) {
    TARGB8888CellDraw list;
    image.Draw(&list, pass, 0, 0);
    return list.CommandCount();
  }

  CacheScope caches;
  // Every test starts with pic.bmp, 10 by 6; tests add further names as they need them.
  std::map<std::string, Bytes> files{{"pic.bmp", BmpBytes(10, 6, 0xFFFF0000)}};
  std::map<std::string, int> opens;
};

TEST(ImageEasing, CurvesAtTheirDefiningPoints) {
  struct Case {
    int32_t type, t, expected;
  };
  // t runs on a 0 to 1024 scale: type 1 at 512 is half way, 50, while t below 0 gives the start
  // and 1024 the end.
  const Case cases[] = {
      {0, 512, 100}, {1, 512, 50}, {1, -1, 0},   {1, 1024, 100}, {2, 512, 50},
      {2, 1023, 83}, // the B-spline on (from, from, to, to) falls short of the target ...
      {2, 1024, 100}, // ... and snaps to it at the end
      {5, 512, 50},  {6, 1024, 100}, {6, -5, 0},  {9, 512, 100},
  };
  for (const Case& c : cases)
    EXPECT_EQ(InterpolateEasing(0, 100, c.type, c.t), c.expected) << "type " << c.type << " t " << c.t;
  EXPECT_GT(InterpolateEasing(0, 100, 3, 512), 50); // ease-out is ahead of linear
  EXPECT_LT(InterpolateEasing(0, 100, 4, 512), 50); // ease-in behind
}

TEST_F(ImageLibTest, MovesFadesAndJumps) {
  TImageLib image;
  image.SetMoveType(1);
  // Linear move to (100, 200, 10) over 1000 ms, alongside a fade to alpha 0 over 100 ms.
  image.MoveTo(100, 200, 10, 1000);
  image.FadeTo(0, 100);
  image.Update(0, 50);
  // After 50 ms, x = 100 × 50 / 1000 = 5 and y = 10. Alpha is 255 - 255 × 50 / 100, where the
  // product truncates to 127, leaving 128.
  EXPECT_EQ(image.X(), 5);
  EXPECT_EQ(image.Y(), 10);
  EXPECT_EQ(image.Alpha(), 128);
  image.Update(0, 450);
  // After 500 ms in all the move is half done, so x = 50 and z = 5, while the 100 ms fade has
  // ended at 0.
  EXPECT_EQ(image.X(), 50);
  EXPECT_EQ(image.Z(), 5);
  EXPECT_EQ(image.Alpha(), 0);
  // The next move starts from the present target, not from where the image is.
  image.MoveTo(300, 200, 10, 1000);
  image.Update(0, 0);
  EXPECT_EQ(image.X(), 100);
  // A duration of 0 jumps at once, before any Update.
  image.MoveTo(7, 8, 9, 0);
  EXPECT_EQ(image.X(), 7);
  EXPECT_EQ(image.Z(), 9);
  image.Update(0, 16);
  EXPECT_EQ(image.Y(), 8);
}

TEST_F(ImageLibTest, LongMovesKeepTheirProgress) {
  TImageLib image;
  image.SetMoveType(1);
  image.MoveTo(1000, 0, 0, 3 * 60 * 60 * 1000); // three hours
  // Half of 10,800,000 ms has passed, so x is half of 1000. The product 1000 × 5,400,000 = 5.4e9
  // does not fit in int32, and that range is what this test covers.
  image.Update(0, 90 * 60 * 1000);
  EXPECT_EQ(image.X(), 500);
}

TEST_F(ImageLibTest, ShakingMoveEndsOnTheTarget) {
  TImageLib image;
  image.SetMoveType(6);
  image.MoveTo(40, -30, 0, 300);
  // The two updates add up to the full 300 ms, so the shake must settle exactly on (40, -30).
  image.Update(0, 100);
  image.Update(0, 200);
  EXPECT_EQ(image.X(), 40);
  EXPECT_EQ(image.Y(), -30);
}

TEST_F(ImageLibTest, AnchorsShiftByTheShareOfTheSize) {
  files["odd.bmp"] = BmpBytes(7, 5, ~0u);
  TImageLib image;
  ASSERT_TRUE(image.LoadFile("odd.bmp"));
  image.MoveTo(100, 50, 0, 0);
  struct Case {
    int32_t anchor, which, x, y;
  };
  // For a 7 by 5 image each step moves by half the size, truncated: 7 / 2 = 3 and 5 / 2 = 2.
  // Anchor 1 moves the origin to (97, 48) and anchor 2 to (93, 45). which adds the same steps
  // back, so anchor 2 with which 2 returns to (100, 50).
  const Case cases[] = {{0, 0, 100, 50}, {0, 1, 103, 52}, {0, 2, 107, 55},
                        {1, 0, 97, 48},  {2, 0, 93, 45},  {2, 2, 100, 50}};
  for (const Case& c : cases) {
    image.SetAnchor(c.anchor, c.anchor);
    EXPECT_EQ(image.GetAnchoredX(c.which), c.x) << c.anchor << "/" << c.which;
    EXPECT_EQ(image.GetAnchoredY(c.which), c.y) << c.anchor << "/" << c.which;
  }
  // The hit test is relative to the anchored origin.
  image.SetAnchor(2, 2);
  image.SetHitSize(7, 5);
  image.Update(0, 0);
  // With anchor 2 the origin is (93, 45): that corner hits, while (100, 50) lies just past the 7
  // by 5 area and misses.
  EXPECT_TRUE(image.HitTest(93, 45));
  EXPECT_FALSE(image.HitTest(100, 50));
}

TEST_F(ImageLibTest, DrawsOnlyWhenEveryGateIsOpen) {
  TImageLib image;
  ASSERT_TRUE(image.LoadFile("pic.bmp"));
  image.Show();
  // Draw mask 2 lets only pass 2 draw.
  image.SetTextDrawMask(2);
  image.Update(0, 16);
  EXPECT_EQ(Commands(image, 2), 1);
  EXPECT_EQ(Commands(image, 1), 0);
  image.Hide();
  EXPECT_EQ(Commands(image, 2), 0);
  image.Show();
  // Alpha 0 stops drawing but not hit testing.
  image.FadeTo(0, 0);
  image.SetHitSize(10, 6);
  image.Update(0, 16);
  EXPECT_EQ(Commands(image, 2), 0);
  EXPECT_TRUE(image.HitTest(3, 3)); // invisible by alpha, still hit
  // An empty name unloads the image, so it draws nothing even when visible and opaque.
  image.LoadFile("");
  image.FadeTo(255, 0);
  image.Show();
  EXPECT_EQ(Commands(image, 2), 0);
}

TEST_F(ImageLibTest, ClipRectangleShowsTheImageOnlyUnderThePointer) {
  TImageLib image;
  ASSERT_TRUE(image.LoadFile("pic.bmp"));
  image.Show();
  image.MoveTo(100, 100, 0, 0);
  // The clip runs from (2, 2) to (6, 4) relative to the image, right and bottom excluded. At (100,
  // 100) that means the pointer must be within x 102 to 105 and y 102 to 103, as the cases show.
  image.SetClipRect(2, 2, 6, 4);
  image.Update(0, 16);
  EXPECT_EQ(Commands(image), 0); // no pointer yet
  struct Case {
    int32_t x, y, commands;
  };
  const Case cases[] = {{102, 102, 1}, {105, 103, 1}, {106, 103, 0}, {101, 102, 0}, {103, 104, 0}};
  for (const Case& c : cases) {
    image.MouseMove(0, c.x, c.y);
    EXPECT_EQ(Commands(image), c.commands) << c.x << "," << c.y;
  }
}

TEST_F(ImageLibTest, AppearAndDisappearPlayTheirMotions) {
  files["fade.b"] = Animation({"main", "*Enable", "*Disable"});
  TImageLib image;
  ASSERT_TRUE(image.LoadFile("fade.b"));
  image.Appear();
  EXPECT_EQ(image.GetMotionName(), "*Enable");
  image.SetMotion(0);
  image.Appear(); // already visible: no restart of "*Enable"
  EXPECT_EQ(image.GetMotion(), 0);
  image.Disappear();
  EXPECT_EQ(image.GetMotionName(), "*Disable");
  EXPECT_FALSE(image.Visible());
  // Visible is already false, but the image stays active and keeps drawing while "*Disable" plays.
  EXPECT_TRUE(image.Active()); // still drawn while "*Disable" plays
  image.Update(0, 16);
  EXPECT_EQ(Commands(image), 1);

  TImageLib plain;
  ASSERT_TRUE(plain.LoadFile("pic.bmp"));
  plain.Appear();
  plain.Disappear();
  EXPECT_FALSE(plain.Visible());
  // Without a "*Disable" motion the image becomes inactive as soon as it disappears.
  EXPECT_FALSE(plain.Active());
}

TEST_F(ImageLibTest, PointerSelectsTheMouseMotionsAndCallsTheHandlers) {
  files["hover.b"] = Animation({"main", "*OnMouse", "*OffMouse"});
  TImageLib image;
  ASSERT_TRUE(image.LoadFile("hover.b"));
  image.Show();
  image.SetHitSize(10, 6);
  // Only pointer moves whose code shares a bit with the event mask 4 are handled.
  image.SetEventMask(4);
  std::string calls;
  image.OnMouseEnter = [&] { calls += "enter;"; };
  image.OnMouseLeave = [&] { calls += "leave;"; };
  image.Update(0, 0);
  image.MouseMove(1, 2, 2); // no shared bit
  EXPECT_EQ(image.GetMotion(), 0);
  image.MouseMove(4, 2, 2);
  // Both moves are inside the 10 by 6 hit area: the first enters and the second changes nothing,
  // so enter is called once.
  image.MouseMove(4, 3, 3);
  EXPECT_EQ(image.GetMotionName(), "*OnMouse");
  // (20, 2) is outside the hit area, so the pointer leaves.
  image.MouseMove(4, 20, 2);
  EXPECT_EQ(image.GetMotionName(), "*OffMouse");
  EXPECT_EQ(calls, "enter;leave;");
}

TEST_F(ImageLibTest, ReloadsOnlyChangedForcedOrVirtualNames) {
  // A name with this prefix is opened again on every load and kept under a new stored name each
  // time.
  files["$$$gamethreadimage,0.bmp"] = BmpBytes(4, 4, ~0u);
  TImageLib image;
  ASSERT_TRUE(image.LoadFile("pic.bmp"));
  ASSERT_TRUE(image.LoadFile("pic.bmp"));
  EXPECT_EQ(opens["pic.bmp"], 1);
  // The fourth argument forces a reload of an unchanged name, opening it a second time.
  ASSERT_TRUE(image.LoadFile("pic.bmp", {}, false, true));
  EXPECT_EQ(opens["pic.bmp"], 2);

  ASSERT_TRUE(image.LoadFile("$$$gamethreadimage,0.bmp"));
  const std::string first = image.FileName(0);
  // The stored name is the capture name plus a suffix before ".bmp", and the suffix changes on
  // each load.
  EXPECT_TRUE(first.starts_with("$$$gamethreadimage,0_") && first.ends_with(".bmp")) << first;
  ASSERT_TRUE(image.LoadFile("$$$gamethreadimage,0.bmp"));
  EXPECT_EQ(opens["$$$gamethreadimage,0.bmp"], 2);
  EXPECT_NE(image.FileName(0), first);
  // A kept capture is served from memory under its stored name.
  ASSERT_TRUE(image.LoadFile(image.FileName(0), {}, true, true));
  EXPECT_EQ(opens["$$$gamethreadimage,0.bmp"], 2);
}

TEST_F(ImageLibTest, LoadFileFillsTheLayerSlotsInScriptOrder) {
  files["four.b"] = Animation({"main"}, 4);
  files["s.bmp"] = BmpBytes(1, 1, ~0u);
  files["l3.bmp"] = BmpBytes(3, 1, ~0u);
  files["l4.bmp"] = BmpBytes(4, 1, ~0u);
  files["l5.bmp"] = BmpBytes(5, 1, ~0u);
  TImageLib image;
  // s.bmp goes to slot 0, and the last three names fill slots 3, 2 and 1, giving widths 1, 3, 4
  // and 5.
  ASSERT_TRUE(image.LoadFile("four.b", "s.bmp", false, false, "l5.bmp", "l4.bmp", "l3.bmp"));
  auto& items = image.Animation().Images().items;
  ASSERT_EQ(items.size(), 4u);
  const int32_t widths[] = {1, 3, 4, 5};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(items[i]->GetImage()->GetWidth(), widths[i]) << "slot " << i;
  EXPECT_EQ(image.FileName(1), "s.bmp");
}

TEST_F(ImageLibTest, MissingFileClearsTheImageAndRectanglesNeedNoFile) {
  TImageLib image;
  ASSERT_TRUE(image.LoadFile("pic.bmp"));
  // A failed load clears the image instead of keeping pic.bmp: no file name and zero width.
  EXPECT_FALSE(image.LoadFile("gone.bmp"));
  EXPECT_EQ(image.FileName(0), "");
  EXPECT_EQ(image.GetWidth(), 0);

  // A rect spec needs no file; its third number, 30, is the width.
  ASSERT_TRUE(image.LoadFile("rect,1,2,30,40,$ff00ff00"));
  EXPECT_EQ(image.GetFileSpec(), "rect,1,2,30,40,$ff00ff00");
  EXPECT_EQ(image.GetWidth(), 30);
  ASSERT_TRUE(image.LoadFile("rect"));
  // A bare "rect" is filled in as 0, 0, 800, 600 with $ffffffff, and GetFileSpec answers the full
  // form.
  EXPECT_EQ(image.GetFileSpec(), "rect,0,0,800,600,$ffffffff");
  image.Show();
  EXPECT_EQ(Commands(image), 1);
}

TEST_F(ImageLibTest, RectanglesBlendByTheirColourAlphaAndOpacity) {
  constexpr uint32_t kBackground = 0xFF204060;
  // White at half weight over the background: each channel is
  // 255 + ((D - 255) * 63) sar 7, alpha 128 + ((255 - 128) * 63) sar 7.
  constexpr uint32_t kHalfWhite = 0xBE91A0B0;
  // Worked for the background's first colour channel, 0x20: 255 + (-223 × 63 sar 7) = 255 - 110 =
  // 145, or 0x91; alpha is 128 + 62 = 190, or 0xBE.
  const struct {
    const char* name;
    const char* spec;
    int32_t alpha;
    uint32_t expected;
  } cases[] = {
      {"half-transparent colour", "rect,10,10,20,20,$80ffffff", 255, kHalfWhite},
      {"opaque colour half way through a fade", "rect,10,10,20,20,$ffffffff", 128, kHalfWhite},
      {"opaque colour at full opacity", "rect,10,10,20,20,$ff00ff00", 255, 0xFF00FF00},
  };
  // A colour alpha of 0x80 and a fade to 128 each give the same weight, so both cases expect
  // kHalfWhite.
  for (const auto& c : cases) {
    TImageLib image;
    ASSERT_TRUE(image.LoadFile(c.spec)) << c.name;
    image.Show();
    image.FadeTo(c.alpha, 0);
    TARGB8888 frame;
    frame.SetSize(40, 40);
    TARGB8888CellDraw list;
    list.ResizeToImage(&frame);
    image.Draw(&list, 1, 0, 0);
    list.Render(kBackground, false, INT_MAX);
    // (15, 15) lies inside the rectangle from 10 to 30, while (5, 5) lies outside and keeps the
    // background.
    EXPECT_EQ(frame.Store()->Row(15)[15], c.expected) << c.name;
    EXPECT_EQ(frame.Store()->Row(5)[5], kBackground) << c.name;
  }
}

TEST_F(ImageLibTest, ExtremePositionsSaturateInsteadOfWrapping) {
  TImageLib image;
  ASSERT_TRUE(image.LoadFile("rect,0,0,100,100,$ffffffff"));
  image.Show();
  image.SetAnchor(2, 0);
  // x is 10 above INT32_MIN, and anchor 2 shifts it left by the width of 100, past the limit, so
  // it stops at INT32_MIN. y at INT32_MAX plus the height stays at INT32_MAX.
  image.MoveTo(INT32_MIN + 10, INT32_MAX, 0, 0);
  image.SetHitSize(100, 100);
  EXPECT_EQ(image.GetAnchoredX(0), INT32_MIN);
  EXPECT_EQ(image.GetAnchoredY(2), INT32_MAX);
  EXPECT_FALSE(image.HitTest(0, 0));
  image.SetMoveType(1);
  // A move across the whole int32 range: half way through, the image must still give one draw
  // command.
  image.MoveTo(INT32_MAX, INT32_MIN, 0, 100);
  image.Update(0, 50);
  EXPECT_EQ(Commands(image), 1);
}

TEST_F(ImageLibTest, SaveRecordRestoresTheImageAndKeepsCapturesByteForByte) {
  files["$$$gamethreadimage,0.bmp"] = BmpBytes(4, 4, 0xFF123456);
  files["hover.b"] = Animation({"main", "*OnMouse"});
  TImageLib image;
  ASSERT_TRUE(image.LoadFile("hover.b", "$$$gamethreadimage,0.bmp"));
  image.SetMoveType(1);
  image.MoveTo(10, 20, 3, 100);
  // Half of a 100 ms linear move: x is 5 when saved, with target 10.
  image.Update(0, 50);
  image.SetAnchor(1, 2);
  image.SetHitRect(1, 2, 3, 4);
  image.SetEffect(15, "mono");
  image.SetMotion(1);
  image.SetTempValue(7);
  image.SetUserInts({1, -2});
  image.SetUserTexts({"a", "", "c"});
  TMemoryStream first;
  ASSERT_TRUE(image.SaveToStream(first));

  files.clear(); // the capture must come back from the record itself
  files["hover.b"] = Animation({"main", "*OnMouse"});
  TImageLib restored;
  first.SetPosition(0);
  ASSERT_TRUE(restored.LoadFromStream(first));
  // The load consumes exactly the bytes SaveToStream wrote.
  EXPECT_EQ(first.Remaining(), 0);
  EXPECT_EQ(restored.X(), 5);
  EXPECT_EQ(restored.TargetX(), 10);
  EXPECT_EQ(restored.AnchorY(), 2);
  EXPECT_EQ(restored.Effect(15), "mono");
  EXPECT_EQ(restored.TempValue(), 7);
  EXPECT_EQ(restored.UserInts(), (std::vector<int32_t>{1, -2}));
  EXPECT_EQ(restored.UserTexts(), (std::vector<std::string>{"a", "", "c"}));
  EXPECT_EQ(restored.GetMotionName(), "*OnMouse");
  EXPECT_TRUE(restored.Visible());
  EXPECT_EQ(restored.FileName(1), image.FileName(1));
  EXPECT_EQ(restored.Animation().Images().items[0]->GetImage()->GetWidth(), 4);
  // The move resumes from the record: the remaining 50 ms bring x to 10.
  restored.Update(0, 50);
  EXPECT_EQ(restored.X(), 10);

  TImageLib again;
  first.SetPosition(0);
  ASSERT_TRUE(again.LoadFromStream(first));
  TMemoryStream second;
  ASSERT_TRUE(again.SaveToStream(second));
  // Saving what was loaded gives identical bytes, captures included.
  EXPECT_EQ(second.Bytes(), first.Bytes());
}

TEST_F(ImageLibTest, DamagedSaveRecordsAreRefused) {
  // A damaged JPEG layer's message is answered, not shown.
  TScriptedDialogs dialogs(std::deque<int>(16, 1));
  files["$$$gamethreadimage,0.bmp"] = BmpBytes(4, 4, ~0u);
  TImageLib image;
  ASSERT_TRUE(image.LoadFile("$$$gamethreadimage,0.bmp"));
  TMemoryStream saved;
  ASSERT_TRUE(image.SaveToStream(saved));
  const Bytes whole = saved.Bytes();
  // The layer's size field follows its name, which ends in ".jpg".
  const std::string text(whole.begin(), whole.end());
  // The capture's layer name ends in ".jpg"; searching the raw bytes from the end locates it.
  const size_t nameEnd = text.rfind(".jpg");
  ASSERT_NE(nameEnd, std::string::npos);
  // The size field starts right after the name, and the JPEG data starts four bytes later.
  const size_t sizeAt = nameEnd + 4;
  struct Case {
    const char* what;
    Bytes bytes;
  };
  Bytes huge = whole;
  // Changing the field's fourth byte gives the "huge" and "negative" sizes the case names
  // describe.
  huge[sizeAt + 3] = 0x7F;
  Bytes negative = whole;
  negative[sizeAt + 3] = 0xFF;
  Bytes flipped = whole;
  flipped[sizeAt + 4] ^= 0xFF; // the JPEG's first byte
  // Every case must fail to load: cut short in the header or by the last byte, an impossible layer
  // size, or data that no longer starts as the JPEG did.
  const Case cases[] = {{"short block", Bytes(whole.begin(), whole.begin() + 100)},
                        {"cut layer", Bytes(whole.begin(), whole.end() - 1)},
                        {"huge layer", huge},
                        {"negative layer", negative},
                        {"not a JPEG", flipped}};
  for (const Case& c : cases) {
    TMemoryStream stream(c.bytes);
    TImageLib target;
    EXPECT_FALSE(target.LoadFromStream(stream)) << c.what;
  }
}

// A sound sink that ignores every effect call and reports a voice level of 0, so TImageLib can be
// built with sound.
class NoSound : public TAnimationSound {
public:
  void LoadEffect(int32_t, std::string_view, const TMemoryStream&) override {}
  void SetEffectVolume(int32_t, int32_t) override {}
  void PlayEffect(int32_t, bool) override {}
  void StopEffect(int32_t) override {}
  float VoiceLevel(int32_t) override { return 0; }
};

TEST_F(ImageLibTest, ResetRestoresTheDefaults) {
  NoSound sound;
  // With 15 and 16 passed in, the image reports channels 14 and 13; Reset must bring back these
  // constructed values.
  TImageLib image({&sound, 15, 16});
  EXPECT_EQ(image.SoundChannel(), 14);
  EXPECT_EQ(image.LipSyncChannel(), 13);
  image.SetSoundChannel(2);
  image.SetEventMask(1);
  image.SetScriptFlag(0);
  image.MouseMove(0, 5, 5);
  image.Reset();
  EXPECT_EQ(image.SoundChannel(), 14);
  EXPECT_EQ(image.LipSyncChannel(), 13);
  EXPECT_EQ(image.EventMask(), 255);
  EXPECT_EQ(image.DrawMask(), 255);
  // Reset also restores the script flag to 1 and both current and target alpha to 255.
  EXPECT_EQ(image.ScriptFlag(), 1);
  EXPECT_EQ(image.Alpha(), 255);
  EXPECT_EQ(image.TargetAlpha(), 255);
}

} // namespace
} // namespace vel::test
