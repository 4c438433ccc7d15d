/*
 * Tests TVelGraphic's screen transitions (freeze, cross-fade, rule wipe, colour fade and animation
 * effect) and its save records. The fixture serves rule pictures and a one-motion animation "fx.b"
 * from an in-memory map through the data-access hooks, sends error-log lines to its own temporary
 * folder, and its destructor undoes every global it touched so tests do not leak into one another.
 * A typical test draws an old colour and freezes it with FreezeOnto, starts a transition, advances
 * it with Update in milliseconds, and reads pixels back with Shown, which draws a frame first. The
 * record tests patch bytes of a saved stream and check what LoadFromStream accepts, clamps or
 * rejects.
 */
#include "objects/vel_graphic.h"

#include "base/data_access.h"
#include "base/error_log.h"
#include "base/stream.h"
#include "base/system_data.h"
#include "imaging/abmp_fixtures.h"
#include "imaging/draw/interlace.h"
#include "imaging/image/image_codecs.h"
#include "platform/dialogs.h"
#include "platform/surface.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <stdexcept>

namespace vel::test {
namespace {

// Screen size for the fixture's graphic, the fake display and the rule picture, so their pixels
// line up one to one.
constexpr int32_t W = 64;
constexpr int32_t H = 120;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kGreen = 0xFF00FF00;
// Priority meaning none, passed where a transition should not be tied to a priority.
constexpr int32_t kNone = TVelGraphic::kNoPriority;

// A picture of W x H whose grey level rises from left (0) to right (252).
Bytes GradientBmp(int32_t width, int32_t height) {
  TARGB8888 image;
  image.SetSize(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // x * 4 reaches 252 at x = 63, so for width 64 the cap at 255 never bites.
      const uint32_t grey = uint32_t(std::min(x * 4, 255));
      // Opaque alpha with the same grey in red, green and blue.
      image.Store()->Row(y)[x] = 0xFF000000 | grey << 16 | grey << 8 | grey;
    }
  }
  TMemoryStream out;
  image.SaveToStream(&out);
  return out.TakeBytes();
}

// Acts as both the present target and its own back buffer, handing out its pixel vector as a W × H
// 32-bit surface and totalling the rows each present reports written.
class FakeDisplay : public TPresentTarget, public TLockableSurface {
public:
  FakeDisplay() : pixels(size_t(W) * H) {}
  TLockableSurface* BackBuffer() override { return this; }
  bool Flip(bool) override { return true; }
  bool Lock(TSurfaceDesc& desc) override {
    // Pitch is W * 4 because each pixel is four bytes.
    desc = {reinterpret_cast<uint8_t*>(pixels.data()), W, H, W * 4, 32, 0xFF00};
    return true;
  }
  void Unlock() override {}
  // Sums bottom - top across calls; a present of the whole screen brings the total to H.
  void MarkRowsWritten(int32_t top, int32_t bottom) override { rows += bottom - top; }

  std::vector<uint32_t> pixels;
  int32_t rows = 0;
};

// A stream that takes nothing, as a full disk.
class RefusingStream final : public TStream {
public:
  size_t Read(void*, size_t) override { return 0; }
  size_t Write(const void*, size_t) override { return 0; }
  int64_t Seek(int64_t, TSeekOrigin) override { return 0; }
  int64_t Size() const override { return 0; }
  void SetSize(int64_t) override {}
};

// Serves rule pictures and animations through the data-access hook; script
// errors go to a folder of the test's own.
class GraphicTest : public ::testing::Test {
protected:
  // Error logging, the error flag and fast-forward are globals, so each test starts them from a
  // known state.
  GraphicTest() {
    SetErrorLogFolder(logs.Path());
    ResetErrorLog();
    ErrorRaised = false;
    SystemConfig.FastForward = 0;
    SetExistsHook([this](const std::string& path) { return files.contains(path); });
    // Unknown paths give nullptr, which the graphic treats as a missing file and logs.
    SetOpenHook([this](const std::string& path) -> std::unique_ptr<TMemoryStream> {
      const auto it = files.find(path);
      if (it == files.end()) return nullptr;
      return std::make_unique<TMemoryStream>(it->second);
    });
    // The size must be set before any drawing, freeze or transition.
    graphic.SetScreenSize(W, H);
    // Two frames with intervals between them; 1000 ms in motion "main".
    TABMPSpec spec = OneMotion({Layer({Key(0), Key(1000)})});
    spec.width = W;
    spec.height = H;
    spec.pictures.push_back({"p0", 0, BmpBytes(W, H, kGreen)});
    // Stored as "fx.b", the animation is found by name just like the rule pictures.
    files["fx.b"] = WriteABMP(spec);
  }
  // Clearing the hooks keeps later tests from reaching this fixture's destroyed file map.
  ~GraphicTest() override {
    SetExistsHook(nullptr);
    SetOpenHook(nullptr);
    SystemConfig.FastForward = 0;
    ErrorRaised = false;
    ResetErrorLog();
    // A test that changes the interlace phase would otherwise leave it set for the next test.
    SetInterlacePhase(0);
  }

  // The old picture in the captured screen, the new scene behind it.
  void FreezeOnto(uint32_t oldColour, uint32_t newColour) {
    // The old colour is drawn and frozen into the captured screen; the new colour is only set, so
    // the next DrawFrame paints the new scene behind the freeze.
    graphic.SetBackColor(oldColour);
    graphic.DrawFrame(false, kNone);
    graphic.Freeze(kNone);
    graphic.SetBackColor(newColour);
  }

  uint32_t Shown(int32_t x, int32_t y) {
    // Drawing first makes the pixel read reflect the state after the most recent Update.
    graphic.DrawFrame(false, kNone);
    return graphic.GetDisplayBuffer().Store()->Row(y)[x];
  }

  std::vector<uint8_t> Saved() {
    TMemoryStream out;
    EXPECT_TRUE(graphic.SaveToStream(out));
    return out.TakeBytes();
  }

  // Shift 16 gives red, 8 green and 0 blue.
  static uint8_t Channel(uint32_t pixel, int shift) { return uint8_t(pixel >> shift); }

  TTempDir logs;
  TScriptedDialogs dialogs;
  CacheScope caches;
  // small.bmp is an 8 × 8 white rule, used to check rules that do not match the screen size.
  std::map<std::string, Bytes> files{{"rule.bmp", GradientBmp(W, H)}, {"small.bmp", BmpBytes(8, 8, 0xFFFFFFFF)}};
  TVelGraphic graphic;
};

TEST_F(GraphicTest, DisplayBufferIsTheSpareOnlyForMixesWithoutPriority) {
  struct Case {
    const char* name;
    std::function<void(TVelGraphic&)> start;
    bool spare;
  };
  // Mixing transitions at kNone draw into the spare buffer; a priority, a plain freeze or an
  // animation effect leaves the current screen as the display buffer.
  const std::vector<Case> cases = {
      {"none", [](TVelGraphic&) {}, false},
      {"freeze", [](TVelGraphic& g) { g.Freeze(kNone); }, false},
      {"fade in", [](TVelGraphic& g) { g.StartTransitionIn(100, kNone, ""); }, true},
      {"fade in at 100", [](TVelGraphic& g) { g.StartTransitionIn(100, 100, ""); }, false},
      {"fade out", [](TVelGraphic& g) { g.StartTransitionOut(100, kNone, ""); }, true},
      {"rule in", [](TVelGraphic& g) { g.StartTransitionIn(100, kNone, "rule.bmp"); }, true},
      {"rule out", [](TVelGraphic& g) { g.StartTransitionOut(100, kNone, "rule.bmp"); }, true},
      {"rule out at 5", [](TVelGraphic& g) { g.StartTransitionOut(100, 5, "rule.bmp"); }, false},
      {"colour fade", [](TVelGraphic& g) { g.StartColorFade(100, kNone, 0, kRed); }, true},
      {"colour fade at 7", [](TVelGraphic& g) { g.StartColorFade(100, 7, 0, kRed); }, false},
      {"effect", [](TVelGraphic& g) { g.StartTransitionIn(100, kNone, "fx.b"); }, false},
  };
  for (const Case& c : cases) {
    // Reset between cases clears the previous case's transition.
    graphic.Reset();
    c.start(graphic);
    const TARGB8888* expected = c.spare ? &graphic.SpareBuffer() : &graphic.CurrentScreen();
    EXPECT_EQ(&graphic.GetDisplayBuffer(), expected) << c.name;
    // Fast-forwarding draws the scene alone.
    SystemConfig.FastForward = 1;
    // With fast-forward on, the display buffer is the scene alone even while a mix is running.
    EXPECT_EQ(&graphic.GetDisplayBuffer(), &graphic.CurrentScreen()) << c.name;
    SystemConfig.FastForward = 0;
  }
}

TEST_F(GraphicTest, CrossFadeMixesByElapsedTimeEvenForLongDurations) {
  // At the half the old and the new picture share the pixel.
  for (const int32_t duration : {1000, 20000000}) {
    graphic.Reset();
    FreezeOnto(kBlue, kRed);
    graphic.StartTransitionIn(duration, kNone, "");
    // At time zero the old picture is shown whole.
    EXPECT_EQ(Shown(3, 3), kBlue) << duration;
    graphic.Update(duration / 2);
    const uint32_t mixed = Shown(3, 3);
    // Blue to red at the halfway point leaves both red and blue near half of 255.
    EXPECT_NEAR(Channel(mixed, 16), 125, 1) << duration;
    EXPECT_NEAR(Channel(mixed, 0), 129, 1) << duration;
    graphic.Update(duration);
    EXPECT_EQ(graphic.Type(), TransitionType::None) << duration;
    EXPECT_EQ(Shown(3, 3), kRed) << duration;
  }
}

TEST_F(GraphicTest, FadeOutEndsInAHeldFreezeOfTheOldPicture) {
  FreezeOnto(kBlue, kRed);
  graphic.StartTransitionOut(100, kNone, "");
  // A fade-out starts from the new scene (red) and moves toward the old picture.
  EXPECT_GT(Channel(Shown(5, 100), 16), 250);
  graphic.Update(100);
  // Unlike a fade-in, a finished fade-out does not return to None; it holds the old picture as a
  // freeze.
  EXPECT_EQ(graphic.Type(), TransitionType::Freeze);
  for (int i = 0; i < 3; ++i) {
    graphic.Update(500);
    EXPECT_EQ(Shown(5, 100), kBlue);
  }
  // Only EndTransition releases the hold and shows the scene again.
  graphic.EndTransition();
  EXPECT_EQ(graphic.Type(), TransitionType::None);
  EXPECT_EQ(Shown(5, 100), kRed);
}

TEST_F(GraphicTest, OpaqueColourHoldsAndTransparentColourEndsTheFade) {
  graphic.SetBackColor(kRed);
  graphic.StartColorFade(100, kNone, 0, 0xFF000000);
  graphic.Update(100);
  graphic.Update(5000);
  // Fading to an opaque colour keeps the fade going after its duration so the colour stays on
  // screen.
  EXPECT_EQ(graphic.Type(), TransitionType::ColorFade);
  EXPECT_EQ(Shown(10, 10), 0xFF000000u);
  // Back from black: the held colour is where the next fade starts.
  graphic.StartColorFade(100, kNone, 0, 0x00000000);
  EXPECT_EQ(Shown(10, 10), 0xFF000000u);
  graphic.Update(100);
  EXPECT_EQ(graphic.Type(), TransitionType::None);
  EXPECT_EQ(Shown(10, 10), kRed);
}

// A zero duration must not divide by zero and shows the final state on the first frame.
TEST_F(GraphicTest, TransitionsWithoutDurationShowTheirEndAtOnce) {
  graphic.SetBackColor(kRed);
  graphic.StartColorFade(0, kNone, 0, 0xFF000000);
  EXPECT_EQ(Shown(10, 10), 0xFF000000u);
  graphic.Update(16);
  EXPECT_EQ(Shown(10, 10), 0xFF000000u);
  graphic.EndTransition();
  FreezeOnto(kBlue, kGreen);
  // A zero-length fade-out goes straight to the held old picture.
  graphic.StartTransitionOut(0, kNone, "");
  EXPECT_EQ(Shown(10, 10), kBlue);
}

TEST_F(GraphicTest, RuleWipeChangesTheBrightestRulePixelsFirst) {
  for (const bool in : {true, false}) {
    graphic.Reset();
    FreezeOnto(kBlue, kRed);
    if (in) {
      graphic.StartTransitionIn(1000, kNone, "rule.bmp");
    } else {
      graphic.StartTransitionOut(1000, kNone, "rule.bmp");
    }
    // Fading in, the new picture (red) spreads from the bright side; fading
    // out, the old one (blue) spreads from the dark side.
    int32_t previous = in ? 0 : W;
    for (int32_t t = 100; t < 1000; t += 100) {
      graphic.Update(100);
      graphic.DrawFrame(false, kNone);
      const uint32_t* row = graphic.GetDisplayBuffer().Store()->Row(50);
      // Counts the columns of row 50 where red has taken over.
      const int32_t redColumns = int32_t(std::count_if(row, row + W, [](uint32_t p) { return Channel(p, 16) > 250; }));
      if (in) {
        EXPECT_GE(redColumns, previous) << t;
      } else {
        EXPECT_LE(redColumns, previous) << t;
      }
      if (t == 500) {
        EXPECT_GT(Channel(row[W - 1], 16), 250) << in;
        EXPECT_EQ(row[0] & 0xFFFFFF, kBlue & 0xFFFFFF) << in;
      }
      previous = redColumns;
    }
    // The tenth step of 100 ms reaches the 1000 ms duration.
    graphic.Update(100);
    // As with plain fades, a rule fade-in ends in None and a rule fade-out ends holding the old
    // picture.
    EXPECT_EQ(graphic.Type(), in ? TransitionType::None : TransitionType::Freeze);
    EXPECT_EQ(Shown(W / 2, 50) & 0xFFFFFF, (in ? kRed : kBlue) & 0xFFFFFF);
  }
}

TEST_F(GraphicTest, RulePicturesOfAnotherSizeOrMissingGiveADefinedOrder) {
  FreezeOnto(kBlue, kRed);
  graphic.StartTransitionIn(100, kNone, "small.bmp");
  const TPixelStore& captured = *graphic.CapturedScreen().Store();
  // The 8 × 8 rule's white lands in the captured screen's alpha inside its own 8 × 8 area; every
  // pixel outside gets alpha 0.
  EXPECT_EQ(captured.Row(7)[7] >> 24, 255u);
  EXPECT_EQ(captured.Row(7)[8] >> 24, 0u);
  EXPECT_EQ(captured.Row(100)[60] >> 24, 0u);
  EXPECT_TRUE(ErrorLogLines().empty());

  // A missing rule logs one line naming the file and leaves alpha 0 where the previous rule had
  // set 255.
  graphic.StartTransitionIn(100, kNone, "absent.bmp");
  ASSERT_EQ(ErrorLogLines().size(), 1u);
  EXPECT_NE(ErrorLogLines()[0].find("absent.bmp"), std::string::npos);
  EXPECT_EQ(graphic.CapturedScreen().Store()->Row(7)[7] >> 24, 0u);
}

TEST_F(GraphicTest, InterlacedFirstFrameOfAMixKeepsTheRowsItDoesNotWrite) {
  FreezeOnto(kBlue, kRed);
  graphic.DrawFrame(false, kNone);
  graphic.StartTransitionIn(1000, kNone, "");
  // Phase 1 with interlacing on writes only part of the rows in this frame.
  SetInterlacePhase(1);
  graphic.DrawFrame(true, kNone);
  const TPixelStore& shown = *graphic.GetDisplayBuffer().Store();
  // No row may keep a blank black pixel just because this first frame skipped it.
  for (int32_t y = 0; y < H; ++y) EXPECT_NE(shown.Row(y)[0], 0xFF000000u) << "row " << y;
}

TEST_F(GraphicTest, EndOfAnyTransitionPresentsTheWholeScreen) {
  struct Case {
    const char* name;
    std::function<void(TVelGraphic&)> start;
  };
  const std::vector<Case> cases = {
      {"colour fade", [](TVelGraphic& g) { g.StartColorFade(100, kNone, 0, 0x00FFFFFF); }},
      {"cross-fade", [](TVelGraphic& g) { g.StartTransitionIn(100, kNone, ""); }},
      {"effect", [](TVelGraphic& g) { g.StartTransitionIn(100, kNone, "fx.b"); }},
  };
  for (const Case& c : cases) {
    graphic.Reset();
    FakeDisplay display;
    graphic.SetBackColor(kRed);
    // Several plain frames let the presenter settle into sending only what changed.
    for (int i = 0; i < 5; ++i) {
      graphic.DrawFrame(false, kNone);
      graphic.Present(&display, false, false);
    }
    c.start(graphic);
    graphic.Update(50);
    graphic.DrawFrame(false, kNone);
    graphic.Present(&display, false, false);
    // Blanking the display and the row count shows exactly what the final present writes.
    std::fill(display.pixels.begin(), display.pixels.end(), 0u);
    display.rows = 0;
    graphic.Update(200);
    ASSERT_EQ(graphic.Type(), TransitionType::None) << c.name;
    graphic.DrawFrame(false, kNone);
    graphic.Present(&display, false, false);
    // Once the transition ends the whole screen is presented again, even though the scene itself
    // did not change.
    EXPECT_EQ(display.rows, H) << c.name;
    // OR-ing in opaque alpha ignores whatever the present writes in the top byte.
    EXPECT_EQ(display.pixels[size_t(H - 1) * W + 5] | 0xFF000000, kRed) << c.name;
  }
}

TEST_F(GraphicTest, FreezeHoldsWhatThePlayerSees) {
  graphic.SetBackColor(kRed);
  // After the fade the player sees black, not the red scene behind it.
  graphic.StartColorFade(100, kNone, 0, 0xFF000000);
  graphic.Update(100);
  graphic.DrawFrame(false, kNone);
  graphic.Freeze(kNone);
  graphic.SetBackColor(kGreen);
  graphic.StartTransitionIn(100, kNone, "");
  // No flash of the old scene: the fade starts from black.
  EXPECT_EQ(Shown(20, 20), 0xFF000000u);
  // The thumbnail is taken from the frozen black picture as well.
  const TPixelStore thumbnail = graphic.MakeThumbnail(8, 6);
  EXPECT_EQ(thumbnail.Row(3)[3], 0xFF000000u);
}

TEST_F(GraphicTest, FreezeAtAPriorityCapturesThroughTheHandlerOnce) {
  std::vector<int32_t> captures;
  // A freeze at a priority asks this handler to draw up to that priority into the captured screen.
  graphic.OnCapture = [&](int32_t priority) {
    captures.push_back(priority);
    graphic.SetBackColor(kBlue);
    graphic.DrawFrame(false, priority);
  };
  graphic.Freeze(300);
  // A freeze while a freeze is already held captures nothing new, so the handler runs once.
  graphic.Freeze(400);
  EXPECT_EQ(captures, std::vector<int32_t>{300});
  EXPECT_EQ(graphic.CapturedScreen().Store()->Row(0)[0], kBlue);
  graphic.EndTransition();
  SystemConfig.FastForward = 1;
  // Under fast-forward a freeze does not start at all.
  graphic.Freeze(kNone);
  EXPECT_EQ(graphic.Type(), TransitionType::None);
}

TEST_F(GraphicTest, TransitionOutWithAnAnimationChangesNothing) {
  graphic.StartTransitionIn(300, 20, "");
  graphic.Update(100);
  // An animation can only run as a fade-in; asking for it on a fade-out leaves the running fade-in
  // exactly as it was.
  graphic.StartTransitionOut(500, kNone, "fx.b");
  EXPECT_EQ(graphic.Type(), TransitionType::FadeIn);
  EXPECT_EQ(graphic.Elapsed(), 100);
  EXPECT_EQ(graphic.Duration(), 300);
  EXPECT_EQ(graphic.Priority(), 20);
}

TEST_F(GraphicTest, AnimationTransitionEndsOnAFailedLoadOrAtItsDuration) {
  // A missing animation logs one error and starts no transition.
  graphic.StartTransitionIn(100, kNone, "absent.b");
  EXPECT_EQ(graphic.Type(), TransitionType::None);
  EXPECT_EQ(ErrorLogLines().size(), 1u);

  // The animation runs for 1000 ms; the transition is over at 200.
  graphic.StartTransitionIn(200, kNone, "fx.b");
  ASSERT_EQ(graphic.Type(), TransitionType::Effect);
  graphic.Update(150);
  EXPECT_EQ(graphic.Type(), TransitionType::Effect);
  graphic.Update(50);
  EXPECT_EQ(graphic.Type(), TransitionType::None);
}

TEST_F(GraphicTest, ScriptValuesAreHeldToTheirRanges) {
  // The sub-mode is clamped to at most 6 and a negative duration becomes 0.
  graphic.StartColorFade(-50, kNone, 9, kRed);
  EXPECT_EQ(graphic.SubMode(), 6);
  EXPECT_EQ(graphic.Duration(), 0);
  graphic.StartColorFade(100, kNone, -3, kRed);
  // A negative sub-mode is raised to 0.
  EXPECT_EQ(graphic.SubMode(), 0);
}

TEST_F(GraphicTest, RecordRoundTripKeepsStateAndPictures) {
  struct Case {
    const char* name;
    std::function<void(TVelGraphic&)> start;
    bool pictures;
  };
  const std::vector<Case> cases = {
      {"none", [](TVelGraphic&) {}, false},
      {"freeze", [](TVelGraphic& g) { g.Freeze(kNone); }, true},
      {"cross-fade", [](TVelGraphic& g) { g.StartTransitionIn(400, 12, ""); }, true},
      {"rule", [](TVelGraphic& g) { g.StartTransitionOut(400, kNone, "rule.bmp"); }, true},
      {"colour fade", [](TVelGraphic& g) { g.StartColorFade(400, kNone, 3, 0x80FF00FF); }, false},
  };
  for (const Case& c : cases) {
    graphic.Reset();
    // Given without alpha, the colour is read back below as opaque 0xFF336699.
    graphic.SetBackColor(0x336699);
    graphic.SetAfterImage(true);
    graphic.DrawFrame(false, kNone);
    c.start(graphic);
    // 100 ms in, so elapsed time is a value other than zero that must survive the round trip.
    graphic.Update(100);
    const std::vector<uint8_t> first = Saved();

    TVelGraphic loaded;
    loaded.SetScreenSize(W, H);
    TMemoryStream in(first);
    ASSERT_TRUE(loaded.LoadFromStream(in)) << c.name;
    // The load must consume the whole record, no more and no less.
    EXPECT_EQ(in.Remaining(), 0) << c.name;
    EXPECT_EQ(loaded.BackColor(), 0xFF336699u) << c.name;
    EXPECT_EQ(loaded.Type(), graphic.Type()) << c.name;
    EXPECT_EQ(loaded.Elapsed(), graphic.Elapsed()) << c.name;
    EXPECT_EQ(loaded.Duration(), graphic.Duration()) << c.name;
    EXPECT_EQ(loaded.Priority(), graphic.Priority()) << c.name;
    EXPECT_EQ(loaded.SubMode(), graphic.SubMode()) << c.name;
    EXPECT_EQ(loaded.TargetColor(), graphic.TargetColor()) << c.name;
    EXPECT_EQ(loaded.AfterImage(), graphic.AfterImage()) << c.name;
    // The rule is read again into the captured screen's alpha.
    if (std::string_view(c.name) == "rule") {
      // The rule is read again by name; at x = 40 the gradient is 40 * 4 = 160.
      EXPECT_EQ(loaded.CapturedScreen().Store()->Row(50)[40] >> 24, 160u);
    }
    // The captured picture is stored as an entry named "Capture.jpg"; the terminating null of the
    // literal is left out of the search.
    const bool hasJpeg = std::search(first.begin(), first.end(), std::begin("Capture.jpg"),
                                     std::end("Capture.jpg") - 1) != first.end();
    EXPECT_EQ(hasJpeg, c.pictures) << c.name;

    TMemoryStream again;
    ASSERT_TRUE(loaded.SaveToStream(again)) << c.name;
    // Saving what was loaded must give byte-for-byte the same record.
    EXPECT_EQ(again.Bytes(), first) << c.name;
  }
}

TEST_F(GraphicTest, BadRecordsFailTheLoadAndChangeNothing) {
  FreezeOnto(kBlue, kRed);
  const std::vector<uint8_t> good = Saved();
  const auto entry = std::search(good.begin(), good.end(), std::begin("Capture.jpg"), std::end("Capture.jpg") - 1);
  ASSERT_NE(entry, good.end());
  // The entry's size follows its 11-character name directly, as four bytes, low byte first.
  const size_t sizeAt = size_t(entry - good.begin()) + 11;

  const auto withSize = [&](int32_t size) {
    std::vector<uint8_t> bytes = good;
    for (size_t i = 0; i < 4; ++i) bytes[sizeAt + i] = uint8_t(uint32_t(size) >> (8 * i));
    return bytes;
  };
  std::vector<uint8_t> badJpeg = good;
  // Zeroes 36 bytes at the start of the picture data while keeping its size.
  std::fill(badJpeg.begin() + long(sizeAt) + 4, badJpeg.begin() + long(sizeAt) + 40, 0);
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"short block", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
      {"negative size", withSize(-1)},
      {"size past the end", withSize(int32_t(good.size()))},
      {"cut picture", std::vector<uint8_t>(good.begin(), good.end() - 10)},
      {"not a JPEG", badJpeg},
  };
  TVelGraphic target;
  target.SetScreenSize(W, H);
  target.SetBackColor(kGreen);
  // Distinct values in the target show that every failed load leaves state untouched.
  target.StartTransitionIn(500, 9, "");
  for (const auto& [name, bytes] : cases) {
    TMemoryStream in(bytes);
    EXPECT_FALSE(target.LoadFromStream(in)) << name;
    EXPECT_EQ(target.BackColor(), kGreen) << name;
    EXPECT_EQ(target.Type(), TransitionType::FadeIn) << name;
    EXPECT_EQ(target.Duration(), 500) << name;
  }
}

TEST_F(GraphicTest, SavedValuesOutsideTheirRangesAreHeld) {
  graphic.StartColorFade(400, kNone, 2, kRed);
  std::vector<uint8_t> bytes = Saved();
  // The state block: type at 134, elapsed at 135, duration at 139, sub-mode at 151.
  bytes[134] = 7;
  const auto put = [&](size_t at, int32_t value) {
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = uint8_t(uint32_t(value) >> (8 * i));
  };
  // Negative elapsed and duration values are read back as 0.
  put(135, -20);
  put(139, -1);
  // A sub-mode of 200 is read back as the maximum, 6.
  bytes[151] = 200;
  TVelGraphic loaded;
  TMemoryStream in(bytes);
  ASSERT_TRUE(loaded.LoadFromStream(in));
  EXPECT_EQ(loaded.Type(), TransitionType::None);
  EXPECT_EQ(loaded.Elapsed(), 0);
  EXPECT_EQ(loaded.Duration(), 0);
  EXPECT_EQ(loaded.SubMode(), 6);
}

TEST_F(GraphicTest, PictureOfAnotherSizeIsDrawnClipped) {
  FreezeOnto(kBlue, kRed);
  std::vector<uint8_t> bytes = Saved();
  const auto entry = std::search(bytes.begin(), bytes.end(), std::begin("Capture.jpg"), std::end("Capture.jpg") - 1);
  ASSERT_NE(entry, bytes.end());
  const size_t sizeAt = size_t(entry - bytes.begin()) + 11;
  int32_t oldSize = 0;
  // The old picture's size is read in the same low-byte-first order.
  for (size_t i = 0; i < 4; ++i) oldSize |= int32_t(bytes[sizeAt + i]) << (8 * i);
  TPixelStore small(16, 8);
  std::fill(small.pixels.begin(), small.pixels.end(), kGreen);
  TMemoryStream encoded;
  EncodeJpegStream(small, encoded, 90);
  const std::vector<uint8_t> jpeg = encoded.Bytes();
  std::vector<uint8_t> patched(bytes.begin(), bytes.begin() + long(sizeAt));
  for (size_t i = 0; i < 4; ++i) patched.push_back(uint8_t(uint32_t(jpeg.size()) >> (8 * i)));
  patched.insert(patched.end(), jpeg.begin(), jpeg.end());
  // The record is rebuilt as the bytes before the size, the new size, the new picture and
  // everything after the old picture.
  patched.insert(patched.end(), bytes.begin() + long(sizeAt) + 4 + oldSize, bytes.end());

  TVelGraphic loaded;
  loaded.SetScreenSize(W, H);
  TMemoryStream in(patched);
  ASSERT_TRUE(loaded.LoadFromStream(in));
  // Inside the 16 × 8 picture the captured screen is green.
  EXPECT_GT(Channel(loaded.CapturedScreen().Store()->Row(2)[2], 8), 240);
  // Outside the smaller picture the captured screen is opaque black.
  EXPECT_EQ(loaded.CapturedScreen().Store()->Row(60)[40], 0xFF000000u);
}

TEST_F(GraphicTest, SaveIntoARefusingStreamFailsWithoutThrowing) {
  FreezeOnto(kBlue, kRed);
  RefusingStream out;
  bool saved = true;
  // Write reporting 0 bytes must turn into a false result rather than an exception.
  EXPECT_NO_THROW(saved = graphic.SaveToStream(out));
  EXPECT_FALSE(saved);
}

} // namespace
} // namespace vel::test
