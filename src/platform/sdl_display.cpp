#include "platform/sdl_display.h"

#include <SDL.h>

#include <algorithm>

#include "platform/clock.h"
#include "platform/present_rect.h"
#include "platform/sdl_keymap.h"
#include "platform/sjis.h"

namespace vel {
namespace {

// What every failed SDL call answers; SDL keeps the details in SDL_GetError.
constexpr int kSdlFailed = 1;

int Result(int sdlResult) { return sdlResult == 0 ? 0 : kSdlFailed; }

// SDL's video is started once and stays up for the process: quitting it would
// unload the window-system libraries, and nothing is gained before exit.
bool StartVideo() {
  static const bool ready = [] {
    // SDL turns the screen saver off by itself; the display component decides.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  }();
  return ready;
}

} // namespace

TSdlDisplay::TSdlDisplay(TInputEventQueue& queue) : queue_(queue), videoReady_(StartVideo()) {}

TSdlDisplay::~TSdlDisplay() {
  ReleaseDevice();
  if (renderer_)
    SDL_DestroyRenderer(renderer_);
  if (window_)
    SDL_DestroyWindow(window_);
}

std::vector<TDisplayMode> TSdlDisplay::DisplayModes() {
  // Full screen scales the picture onto the desktop's own mode, so the game's
  // size is available at every depth.
  if (texture_)
    return ScaledPictureModes(buffer_.Width(), buffer_.Height());
  return ScaledPictureModes(ScreenWidth(), ScreenHeight());
}

int32_t TSdlDisplay::DesktopBitDepth() {
  SDL_DisplayMode mode;
  if (!videoReady_ || SDL_GetDesktopDisplayMode(0, &mode) != 0 || SDL_BYTESPERPIXEL(mode.format) == 4)
    return 32;
  return static_cast<int32_t>(SDL_BITSPERPIXEL(mode.format));
}

int32_t TSdlDisplay::ScreenWidth() {
  SDL_DisplayMode mode;
  return videoReady_ && SDL_GetDesktopDisplayMode(0, &mode) == 0 ? mode.w : 0;
}

int32_t TSdlDisplay::ScreenHeight() {
  SDL_DisplayMode mode;
  return videoReady_ && SDL_GetDesktopDisplayMode(0, &mode) == 0 ? mode.h : 0;
}

int TSdlDisplay::CreateDevice() {
  if (!videoReady_)
    return kSdlFailed;
  if (!window_) {
    window_ = SDL_CreateWindow(titleUtf8_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480,
                               SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_)
      return kSdlFailed;
  }
  if (!renderer_) {
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_)
      renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_)
      return kSdlFailed;
    vsync_ = false;
    SDL_RenderSetVSync(renderer_, 0);
  }
  return 0;
}

int TSdlDisplay::SetFullScreen(bool fullScreen) {
  if (!window_)
    return kSdlFailed;
  if (SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    return kSdlFailed;
  fullScreen_ = fullScreen;
  redraw_ = true;
  return 0;
}

int TSdlDisplay::CreateTexture() {
  if (texture_)
    SDL_DestroyTexture(texture_);
  texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, buffer_.Width(),
                               buffer_.Height());
  if (!texture_)
    return kSdlFailed;
  SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
  smooth_ = false;
  SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
  // A new texture holds nothing yet: every row goes up with the next present.
  shown_.assign(static_cast<size_t>(buffer_.Width()) * static_cast<size_t>(buffer_.Height()), 0u);
  shownValid_ = false;
  buffer_.MarkAllWritten();
  return 0;
}

int TSdlDisplay::CreateBackBuffer(int32_t width, int32_t height) {
  if (!renderer_ || width < 1 || height < 1)
    return kSdlFailed;
  buffer_.Reset(width, height);
  if (CreateTexture() != 0)
    return kSdlFailed;
  if (!fullScreen_)
    SDL_SetWindowSize(window_, width, height);
  return 0;
}

void TSdlDisplay::ReleaseDevice() {
  // The renderer stays with the window: making it again costs a GL context,
  // and every screen mode presents through the same one.
  if (texture_)
    SDL_DestroyTexture(texture_);
  texture_ = nullptr;
}

void TSdlDisplay::SetWindowPosition(int32_t left, int32_t top) {
  if (window_ && !fullScreen_)
    SDL_SetWindowPosition(window_, left, top);
}

void TSdlDisplay::SetTitle(std::string_view sjis) {
  std::string title = SjisToUtf8(sjis).value_or(std::string());
  // The engine sets its caption once a second; the same title again would
  // only cost the window system a round trip.
  if (title == titleUtf8_)
    return;
  titleUtf8_ = std::move(title);
  if (window_)
    SDL_SetWindowTitle(window_, titleUtf8_.c_str());
}

bool TSdlDisplay::ScreenSaverEnabled() { return videoReady_ && SDL_IsScreenSaverEnabled() == SDL_TRUE; }

void TSdlDisplay::SetScreenSaverEnabled(bool enabled) {
  if (!videoReady_)
    return;
  if (enabled)
    SDL_EnableScreenSaver();
  else
    SDL_DisableScreenSaver();
}

int TSdlDisplay::Draw() {
  // The whole output as it is now, even when the window's resize event has not
  // been pumped yet.
  int outW = 0;
  int outH = 0;
  if (SDL_RenderSetViewport(renderer_, nullptr) != 0 || SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0)
    return kSdlFailed;
  const TPresentRect placed = FitPicture(buffer_.Width(), buffer_.Height(), outW, outH);
  const bool smooth = !ScaledByWholeNumber(placed, buffer_.Width(), buffer_.Height());
  if (smooth != smooth_ && SDL_SetTextureScaleMode(texture_, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest) == 0)
    smooth_ = smooth;
  const SDL_Rect dst{placed.x, placed.y, placed.w, placed.h};
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  return Result(SDL_RenderCopy(renderer_, texture_, nullptr, &dst));
}

int TSdlDisplay::Present(bool all, bool vsync) {
  if (!texture_)
    return kSdlFailed;
  if (vsync != vsync_ && SDL_RenderSetVSync(renderer_, vsync ? 1 : 0) == 0)
    vsync_ = vsync;
  if (all)
    buffer_.MarkAllWritten();
  TRowRange rows = buffer_.TakeWrittenRows();
  // Rows written again with the pixels the texture already holds (a band
  // redrawn unchanged) are neither uploaded nor shown again.
  if (!all && shownValid_)
    rows = ChangedRows(rows);
  // An unchanged picture that the window still shows is not shown again.
  if (rows.Empty() && !redraw_)
    return 0;
  if (!rows.Empty()) {
    const size_t offset = static_cast<size_t>(rows.top) * static_cast<size_t>(buffer_.Width());
    const size_t count = static_cast<size_t>(rows.Count()) * static_cast<size_t>(buffer_.Width());
    const SDL_Rect band{0, rows.top, buffer_.Width(), rows.Count()};
    if (SDL_UpdateTexture(texture_, &band, buffer_.Pixels() + offset, buffer_.Width() * 4) != 0) {
      // What the texture holds is unknown now: the next present sends every row.
      shownValid_ = false;
      buffer_.MarkAllWritten();
      return kSdlFailed;
    }
    std::copy_n(buffer_.Pixels() + offset, count, shown_.data() + offset);
    shownValid_ = shownValid_ || rows.Count() == buffer_.Height();
  }
  // The window waits, hidden, for a picture worth showing; the redraw stays due meanwhile.
  if (!mapped_ && !MapWhenReady())
    return 0;
  return ShowPicture();
}

int TSdlDisplay::ShowPicture() {
  const int drawn = Draw();
  SDL_RenderPresent(renderer_);
  redraw_ = false;
  ++presents_;
  return drawn;
}

bool TSdlDisplay::AllBlack() const {
  const uint32_t* pixels = buffer_.Pixels();
  const size_t count = static_cast<size_t>(buffer_.Width()) * static_cast<size_t>(buffer_.Height());
  return std::all_of(pixels, pixels + count, [](uint32_t pixel) { return (pixel & 0xFFFFFFu) == 0; });
}

bool TSdlDisplay::MapWhenReady() {
  const uint64_t now = NowMs();
  if (!firstPresentMs_)
    firstPresentMs_ = now;
  if (now - *firstPresentMs_ < kMapWaitMs && AllBlack())
    return false;
  // The picture is drawn once before, so the renderer's first-use work is done
  // and the window gets it as soon as it is mapped (SDL waits for the map).
  Draw();
  SDL_RenderPresent(renderer_);
  SDL_ShowWindow(window_);
  mapped_ = true;
  return true;
}

TRowRange TSdlDisplay::ChangedRows(TRowRange rows) const {
  const size_t width = static_cast<size_t>(buffer_.Width());
  const auto same = [&](int32_t y) {
    const size_t at = static_cast<size_t>(y) * width;
    return std::equal(buffer_.Pixels() + at, buffer_.Pixels() + at + width, shown_.data() + at);
  };
  while (!rows.Empty() && same(rows.top))
    ++rows.top;
  while (!rows.Empty() && same(rows.bottom - 1))
    --rows.bottom;
  return rows;
}

std::vector<uint32_t> TSdlDisplay::ReadShownPixels(int32_t& width, int32_t& height) {
  width = 0;
  height = 0;
  if (!texture_ || Draw() != 0 || SDL_GetRendererOutputSize(renderer_, &width, &height) != 0)
    return {};
  std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
  if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), width * 4) != 0)
    return {};
  return pixels;
}

TInputEvent TSdlDisplay::MotionAt(int32_t windowX, int32_t windowY) const {
  int winW = 0;
  int winH = 0;
  int outW = 0;
  int outH = 0;
  SDL_GetWindowSize(window_, &winW, &winH);
  if (!texture_ || winW <= 0 || winH <= 0 || SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0)
    return TInputEvent::Motion(windowX, windowY);
  // Window coordinates differ from output pixels on HiDPI screens.
  const auto outX = static_cast<int32_t>(int64_t{windowX} * outW / winW);
  const auto outY = static_cast<int32_t>(int64_t{windowY} * outH / winH);
  const TPresentRect placed = FitPicture(buffer_.Width(), buffer_.Height(), outW, outH);
  const TPicturePoint point = AreaToPicture(placed, buffer_.Width(), buffer_.Height(), outX, outY);
  return TInputEvent::Motion(point.x, point.y);
}

void TSdlDisplay::PumpEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    switch (event.type) {
    case SDL_QUIT: closeRequested_ = true; continue;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE)
        closeRequested_ = true;
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        redraw_ = true;
      if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
        redraw_ = true;
        Paint();
      }
      break;
    case SDL_RENDER_TARGETS_RESET:
      buffer_.MarkAllWritten();
      shownValid_ = false;
      redraw_ = true;
      continue;
    case SDL_RENDER_DEVICE_RESET:
      // The texture went with the device: make it again and send every row.
      if (texture_)
        CreateTexture();
      redraw_ = true;
      Paint();
      continue;
    case SDL_MOUSEMOTION: queue_.Push(MotionAt(event.motion.x, event.motion.y)); continue;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // A click lands where the pointer is: its position goes first.
      queue_.Push(MotionAt(event.button.x, event.button.y));
      break;
    default: break;
    }
    if (const std::optional<TInputEvent> translated = TranslateSdlEvent(event))
      queue_.Push(*translated);
  }
  // A game that shows black for long has its window mapped all the same.
  if (!mapped_ && firstPresentMs_ && texture_ && MapWhenReady())
    ShowPicture();
}

void TSdlDisplay::SetCursorShown(bool shown) {
  if (videoReady_)
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

void TSdlDisplay::MoveCursor(int32_t x, int32_t y) {
  int winW = 0;
  int winH = 0;
  int outW = 0;
  int outH = 0;
  if (!texture_ || SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0)
    return;
  SDL_GetWindowSize(window_, &winW, &winH);
  if (outW <= 0 || outH <= 0)
    return;
  const TPresentRect placed = FitPicture(buffer_.Width(), buffer_.Height(), outW, outH);
  // The centre of the back-buffer pixel, in output pixels, then in window coordinates.
  const int64_t outX = placed.x + (int64_t{x} * 2 + 1) * placed.w / (int64_t{buffer_.Width()} * 2);
  const int64_t outY = placed.y + (int64_t{y} * 2 + 1) * placed.h / (int64_t{buffer_.Height()} * 2);
  SDL_WarpMouseInWindow(window_, static_cast<int>(outX * winW / outW), static_cast<int>(outY * winH / outH));
}

} // namespace vel
