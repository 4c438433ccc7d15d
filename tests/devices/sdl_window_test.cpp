/*
 * Runs the display component on a real SDL window. The first test fills the back buffer with a
 * known pattern, flips it and reads back what the window shows, then resizes the window and checks
 * that a synthetic mouse release arrives in back-buffer pixels. The second test checks that the
 * window stays hidden until the first flip. Both run inside a temporary folder and are skipped
 * when no X display is set.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "devices/directx_pack.h"
#include "devices/ksgx7.h"
#include "platform/sdl_display.h"
#include "platform/virtual_keys.h"
#include "support/folder_guards.h"
#include "support/temp_dir.h"

namespace vel {
namespace {

// The display component and the screen-mode bundle on a real window (Xvfb in
// CI); skipped without an X display.
TEST(SdlWindow, ComponentShowsItsBackBufferAndClicksArriveInItsPixels) {
  if (!std::getenv("DISPLAY"))
    GTEST_SKIP() << "no X display";
  test::TTempDir folder;
  test::TInFolder inFolder(folder.Path());
  TInputEventQueue queue;
  TSdlDisplay device(queue);
  TKSGX7 ksgx(device);
  ksgx.AutoDisplayModeInitialize = false;
  ksgx.VsyncAtWindowed = false;
  ksgx.Loaded();
  ASSERT_TRUE(ksgx.FirstInitialize());
  TSystemData settings;
  settings.ScreenWidth = 640;
  settings.ScreenHeight = 480;
  TDirectXPack pack(ksgx, settings);
  pack.ApplyScreenMode();
  EXPECT_FALSE(device.ScreenSaverEnabled());

  TLockableSurface* surface = ksgx.BackBuffer();
  ASSERT_NE(surface, nullptr);
  TSurfaceDesc desc;
  ASSERT_TRUE(surface->Lock(desc));
  ASSERT_EQ(desc.width, 640);
  for (int32_t y = 0; y < desc.height; ++y)
    for (int32_t x = 0; x < desc.width; ++x)
      reinterpret_cast<uint32_t*>(desc.bits + y * desc.pitch)[x] = (x < 320) == (y < 240) ? 0xFFFFFF00u : 0xFF00FFFFu;
  surface->MarkRowsWritten(0, desc.height);
  surface->Unlock();
  ASSERT_TRUE(ksgx.Flip(false));

  int32_t w = 0, h = 0;
  std::vector<uint32_t> shown;
  // Polls up to 200 times, 10 ms apart, until the shown picture reads back at 640x480.
  for (int tries = 0; tries < 200 && (w != 640 || h != 480); ++tries) {
    device.PumpEvents();
    SDL_Delay(10);
    shown = device.ReadShownPixels(w, h);
  }
  ASSERT_EQ(w, 640);
  ASSERT_EQ(h, 480);
  // Alpha is masked off; the points (100,100), (500,100), (100,400) and (500,400) sit one in each
  // quadrant.
  EXPECT_EQ(shown[100 * 640 + 100] & 0xFFFFFFu, 0xFFFF00u);
  EXPECT_EQ(shown[100 * 640 + 500] & 0xFFFFFFu, 0x00FFFFu);
  EXPECT_EQ(shown[400 * 640 + 100] & 0xFFFFFFu, 0x00FFFFu);
  EXPECT_EQ(shown[400 * 640 + 500] & 0xFFFFFFu, 0xFFFF00u);

  // Doubling the window makes each window coordinate twice the back-buffer pixel.
  SDL_SetWindowSize(device.Window(), 1280, 960);
  for (int tries = 0; tries < 200 && (w != 1280 || h != 960); ++tries) {
    device.PumpEvents();
    SDL_Delay(10);
    device.ReadShownPixels(w, h);
  }
  ASSERT_EQ(w, 1280);
  // Drains earlier events so only the click's events are examined.
  queue.TakeAll();
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONUP;
  click.button.windowID = SDL_GetWindowID(device.Window());
  click.button.button = SDL_BUTTON_RIGHT;
  click.button.x = 640;
  click.button.y = 480;
  ASSERT_EQ(SDL_PushEvent(&click), 1);
  device.PumpEvents();
  const std::vector<TInputEvent> events = queue.TakeAll();
  const auto release = std::find(events.begin(), events.end(), TInputEvent::ButtonUp(vk::RButton));
  ASSERT_NE(release, events.end());
  ASSERT_NE(release, events.begin());
  // The release at window (640, 480) must arrive as a motion to back-buffer (320, 240) just before
  // the right-button up.
  EXPECT_EQ(*(release - 1), TInputEvent::Motion(320, 240));
}

// The window is mapped with its first picture, never empty before it.
TEST(SdlWindow, WindowIsMappedOnlyWithItsFirstPicture) {
  if (!std::getenv("DISPLAY"))
    GTEST_SKIP() << "no X display";
  test::TTempDir folder;
  test::TInFolder inFolder(folder.Path());
  TInputEventQueue queue;
  TSdlDisplay device(queue);
  TKSGX7 ksgx(device);
  ksgx.AutoDisplayModeInitialize = false;
  ksgx.Loaded();
  ASSERT_TRUE(ksgx.FirstInitialize());
  TSystemData settings;
  settings.ScreenWidth = 320;
  settings.ScreenHeight = 240;
  TDirectXPack pack(ksgx, settings);
  pack.ApplyScreenMode();
  device.PumpEvents();
  EXPECT_NE(SDL_GetWindowFlags(device.Window()) & SDL_WINDOW_HIDDEN, 0u) << "shown before it had a picture";

  TSurfaceDesc desc;
  ASSERT_TRUE(ksgx.BackBuffer()->Lock(desc));
  for (int32_t y = 0; y < desc.height; ++y)
    std::fill_n(reinterpret_cast<uint32_t*>(desc.bits + y * desc.pitch), desc.width, 0xFF336699u);
  ksgx.BackBuffer()->MarkRowsWritten(0, desc.height);
  ksgx.BackBuffer()->Unlock();
  ASSERT_TRUE(ksgx.Flip(false));
  // The first flip shows the window.
  EXPECT_NE(SDL_GetWindowFlags(device.Window()) & SDL_WINDOW_SHOWN, 0u);
  int32_t w = 0, h = 0;
  const std::vector<uint32_t> shown = device.ReadShownPixels(w, h);
  // One shown pixel per back-buffer pixel, 320 by 240.
  ASSERT_EQ(shown.size(), size_t{320} * 240);
  EXPECT_EQ(shown[120 * 320 + 160] & 0xFFFFFFu, 0x336699u);
}

} // namespace
} // namespace vel
