#include "platform/sdl_display.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "platform/clock.h"
#include "platform/virtual_keys.h"

namespace vel {
namespace {

// Runs under a real X server (Xvfb in CI); skipped without one.
class SdlDisplay : public ::testing::Test {
protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY"))
      GTEST_SKIP() << "no X display";
    display_.emplace(queue_);
    ASSERT_EQ(display_->CreateDevice(), 0) << SDL_GetError();
    ASSERT_EQ(display_->SetFullScreen(false), 0) << SDL_GetError();
    ASSERT_EQ(display_->CreateBackBuffer(640, 480), 0) << SDL_GetError();
    WaitForWindowSize(640, 480);
  }

  // Lets the X server apply a size asked for, and the display see it happen.
  void WaitForWindowSize(int w, int h) {
    for (int tries = 0; tries < 200; ++tries) {
      display_->PumpEvents();
      int ww = 0, wh = 0;
      SDL_GetWindowSize(display_->Window(), &ww, &wh);
      int shownW = 0, shownH = 0;
      display_->ReadShownPixels(shownW, shownH);
      if (ww == w && wh == h && shownW == w && shownH == h)
        break;
      display_->PumpEvents();
      SDL_Delay(10);
    }
    queue_.TakeAll();
  }

  // Left half red, right half blue, rows 200..259 green.
  void DrawPicture() {
    TSurfaceDesc desc;
    TBackBuffer* buffer = display_->BackBuffer();
    ASSERT_TRUE(buffer->Lock(desc));
    for (int32_t y = 0; y < desc.height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(desc.bits + y * desc.pitch);
      for (int32_t x = 0; x < desc.width; ++x)
        row[x] = y >= 200 && y < 260 ? 0xFF00FF00u : x < desc.width / 2 ? 0xFFFF0000u : 0xFF0000FFu;
    }
    buffer->MarkRowsWritten(0, desc.height);
    buffer->Unlock();
  }

  TInputEventQueue queue_;
  std::optional<TSdlDisplay> display_;
};

TEST_F(SdlDisplay, ShowsTheBackBufferScaledAndMapsClicksBackToItsPixels) {
  DrawPicture();
  ASSERT_EQ(display_->Present(false, false), 0);
  int32_t w = 0, h = 0;
  std::vector<uint32_t> shown = display_->ReadShownPixels(w, h);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  const auto at = [&](int32_t x, int32_t y) { return shown[static_cast<size_t>(y * w + x)] & 0xFFFFFFu; };
  EXPECT_EQ(at(10, 10), 0xFF0000u);
  EXPECT_EQ(at(630, 470), 0x0000FFu);
  EXPECT_EQ(at(320, 230), 0x00FF00u);

  SDL_SetWindowSize(display_->Window(), 1280, 960);
  WaitForWindowSize(1280, 960);
  ASSERT_EQ(display_->Present(false, false), 0);
  shown = display_->ReadShownPixels(w, h);
  ASSERT_EQ(w, 1280);
  EXPECT_EQ(at(20, 20), 0xFF0000u);
  EXPECT_EQ(at(1260, 940), 0x0000FFu);
  EXPECT_EQ(at(640, 460), 0x00FF00u);

  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.button.windowID = SDL_GetWindowID(display_->Window());
  click.button.button = SDL_BUTTON_LEFT;
  click.button.state = SDL_PRESSED;
  click.button.clicks = 1;
  click.button.x = 640;
  click.button.y = 480;
  ASSERT_EQ(SDL_PushEvent(&click), 1);
  display_->PumpEvents();
  const std::vector<TInputEvent> events = queue_.TakeAll();
  // Focus events of the window may come along; the click comes with its position.
  const auto press = std::find(events.begin(), events.end(), TInputEvent::ButtonDown(vk::LButton));
  ASSERT_NE(press, events.end());
  ASSERT_NE(press, events.begin());
  EXPECT_EQ(*(press - 1), TInputEvent::Motion(320, 240));
}

// The window stays hidden while the game shows black (its scene not set up
// yet) and is mapped with the first picture that is not all black, or, for a
// game that opens on black, a short wait after its first present.
TEST_F(SdlDisplay, TheWindowIsMappedWithItsFirstPictureNotWithABlankOne) {
  TTestClock clock(1000);
  SetClockSource(&clock);
  const auto hidden = [&] { return (SDL_GetWindowFlags(display_->Window()) & SDL_WINDOW_HIDDEN) != 0; };
  ASSERT_TRUE(hidden());
  ASSERT_EQ(display_->Present(true, false), 0);
  display_->PumpEvents();
  EXPECT_TRUE(hidden()) << "all black";
  EXPECT_EQ(display_->PresentCount(), 0u);
  DrawPicture();
  ASSERT_EQ(display_->Present(false, false), 0);
  EXPECT_FALSE(hidden()) << "a picture";
  EXPECT_EQ(display_->PresentCount(), 1u);

  TSdlDisplay blank(queue_);
  ASSERT_EQ(blank.CreateDevice(), 0);
  ASSERT_EQ(blank.CreateBackBuffer(640, 480), 0);
  ASSERT_EQ(blank.Present(true, false), 0);
  clock.Advance(200);
  blank.PumpEvents();
  EXPECT_NE(SDL_GetWindowFlags(blank.Window()) & SDL_WINDOW_HIDDEN, 0u) << "a moment of black";
  clock.Advance(100);
  blank.PumpEvents();
  EXPECT_EQ(SDL_GetWindowFlags(blank.Window()) & SDL_WINDOW_HIDDEN, 0u) << "black for long";
  EXPECT_EQ(blank.PresentCount(), 1u);
  SetClockSource(nullptr);
}

// A screen mode applied again releases the device and makes it anew: the
// renderer (a GL context, slow to make) stays with the window throughout, and
// the new back buffer is shown through it.
TEST_F(SdlDisplay, ReleasingTheDeviceKeepsTheRendererForTheNextBackBuffer) {
  SDL_Renderer* renderer = SDL_GetRenderer(display_->Window());
  ASSERT_NE(renderer, nullptr);
  display_->ReleaseDevice();
  EXPECT_EQ(display_->BackBuffer(), nullptr);
  EXPECT_EQ(SDL_GetRenderer(display_->Window()), renderer);
  ASSERT_EQ(display_->CreateDevice(), 0) << SDL_GetError();
  ASSERT_EQ(display_->CreateBackBuffer(640, 480), 0) << SDL_GetError();
  EXPECT_EQ(SDL_GetRenderer(display_->Window()), renderer);
  DrawPicture();
  ASSERT_EQ(display_->Present(false, false), 0);
  int32_t w = 0, h = 0;
  const std::vector<uint32_t> shown = display_->ReadShownPixels(w, h);
  ASSERT_EQ(w, 640);
  EXPECT_EQ(shown[10 * 640 + 10] & 0xFFFFFFu, 0xFF0000u);
}

// Xvfb has no window manager to size a full-screen window, so only the switch
// and the way back are checked here; the letterbox placement is FitPicture's.
TEST_F(SdlDisplay, FullScreenSwitchReturnsToTheSameWindow) {
  ASSERT_EQ(display_->SetFullScreen(true), 0) << SDL_GetError();
  ASSERT_EQ(display_->CreateBackBuffer(640, 480), 0);
  EXPECT_TRUE(display_->FullScreen());
  EXPECT_NE(SDL_GetWindowFlags(display_->Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);

  ASSERT_EQ(display_->SetFullScreen(false), 0);
  ASSERT_EQ(display_->CreateBackBuffer(640, 480), 0);
  WaitForWindowSize(640, 480);
  EXPECT_EQ(SDL_GetWindowFlags(display_->Window()) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  DrawPicture();
  ASSERT_EQ(display_->Present(false, false), 0);
  int32_t w = 0, h = 0;
  const std::vector<uint32_t> shown = display_->ReadShownPixels(w, h);
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  EXPECT_EQ(shown[10 * 640 + 10] & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(shown[470 * 640 + 630] & 0xFFFFFFu, 0x0000FFu);
}

TEST_F(SdlDisplay, PresentUploadsOnlyWrittenRowsIntoTheTexture) {
  DrawPicture();
  ASSERT_EQ(display_->Present(false, false), 0);
  TSurfaceDesc desc;
  TBackBuffer* buffer = display_->BackBuffer();
  ASSERT_TRUE(buffer->Lock(desc));
  for (int32_t y = 0; y < desc.height; ++y)
    reinterpret_cast<uint32_t*>(desc.bits + y * desc.pitch)[0] = 0xFFFFFFFFu;
  buffer->MarkRowsWritten(0, 10);
  buffer->Unlock();
  ASSERT_EQ(display_->Present(false, false), 0);
  int32_t w = 0, h = 0;
  const std::vector<uint32_t> shown = display_->ReadShownPixels(w, h);
  ASSERT_EQ(w, 640);
  EXPECT_EQ(shown[5 * 640] & 0xFFFFFFu, 0xFFFFFFu);  // written and marked
  EXPECT_EQ(shown[50 * 640] & 0xFFFFFFu, 0xFF0000u); // written, not marked: last frame's
}

TEST_F(SdlDisplay, AnUnchangedPictureIsShownAgainOnlyWhenTheWindowNeedsIt) {
  DrawPicture();
  ASSERT_EQ(display_->Present(false, false), 0);
  const uint64_t shown = display_->PresentCount();
  ASSERT_EQ(display_->Present(false, false), 0);
  EXPECT_EQ(display_->PresentCount(), shown) << "nothing written";
  ASSERT_EQ(display_->Present(true, false), 0);
  EXPECT_EQ(display_->PresentCount(), shown + 1) << "forced";

  for (const SDL_WindowEventID needs : {SDL_WINDOWEVENT_EXPOSED, SDL_WINDOWEVENT_SIZE_CHANGED}) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(display_->Window());
    event.window.event = static_cast<Uint8>(needs);
    ASSERT_EQ(SDL_PushEvent(&event), 1);
    display_->PumpEvents();
    const uint64_t before = display_->PresentCount();
    ASSERT_EQ(display_->Present(false, false), 0);
    EXPECT_EQ(display_->PresentCount(), before + 1) << int(needs);
    ASSERT_EQ(display_->Present(false, false), 0);
    EXPECT_EQ(display_->PresentCount(), before + 1) << int(needs);
  }
}

// A band redrawn with the pixels it already had is written and marked again,
// but the window shows nothing new.
TEST_F(SdlDisplay, RowsRewrittenWithTheSamePixelsAreNotShownAgain) {
  DrawPicture();
  ASSERT_EQ(display_->Present(false, false), 0);
  const uint64_t shown = display_->PresentCount();
  DrawPicture();
  ASSERT_EQ(display_->Present(false, false), 0);
  EXPECT_EQ(display_->PresentCount(), shown) << "same pixels";

  // One changed row among rewritten ones is shown, with the rows around it as they were.
  DrawPicture();
  TSurfaceDesc desc;
  TBackBuffer* buffer = display_->BackBuffer();
  ASSERT_TRUE(buffer->Lock(desc));
  reinterpret_cast<uint32_t*>(desc.bits + 300 * desc.pitch)[10] = 0xFFFFFFFFu;
  buffer->Unlock();
  ASSERT_EQ(display_->Present(false, false), 0);
  EXPECT_EQ(display_->PresentCount(), shown + 1) << "one row changed";
  int32_t w = 0, h = 0;
  const std::vector<uint32_t> pixels = display_->ReadShownPixels(w, h);
  ASSERT_EQ(w, 640);
  EXPECT_EQ(pixels[300 * 640 + 10] & 0xFFFFFFu, 0xFFFFFFu);
  EXPECT_EQ(pixels[299 * 640 + 10] & 0xFFFFFFu, 0xFF0000u);
  EXPECT_EQ(pixels[230 * 640 + 10] & 0xFFFFFFu, 0x00FF00u);

  // A forced present shows the picture whatever was written.
  ASSERT_EQ(display_->Present(true, false), 0);
  EXPECT_EQ(display_->PresentCount(), shown + 2) << "forced";
}

// Red meets blue at x 320 of the picture, at x 480 of a window one and a half
// times its size: smooth scaling leaves a pixel of both there.
TEST_F(SdlDisplay, AFractionalScaleIsFilteredSmoothly) {
  SDL_SetWindowSize(display_->Window(), 960, 720);
  WaitForWindowSize(960, 720);
  DrawPicture();
  ASSERT_EQ(display_->Present(false, false), 0);
  int32_t w = 0, h = 0;
  const std::vector<uint32_t> shown = display_->ReadShownPixels(w, h);
  ASSERT_EQ(w, 960);
  bool blended = false;
  for (int32_t x = 474; x < 486; ++x) {
    const uint32_t pixel = shown[static_cast<size_t>(100 * w + x)];
    blended = blended || ((pixel >> 16 & 0xFF) > 0 && (pixel & 0xFF) > 0);
  }
  EXPECT_TRUE(blended);
}

} // namespace
} // namespace vel
