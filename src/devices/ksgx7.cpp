/*
 * Drives the display device through its life. FirstInitialize opens a window at the desktop depth,
 * reads the mode table and may switch to the configured mode. Initialize tears everything down
 * with CleanUp and rebuilds the device and back buffer, while the window's paint hook restores
 * surfaces between rebuilds. Each failing device call goes through KSGXCheckResult with its
 * message. The form's handlers run at set points: OnInit once, OnChangeDisplayMode after later
 * rebuilds, OnCleanUp on teardown, and OnRestore and FormPaint on paint.
 */
#include "devices/ksgx7.h"

#include <cstdio>
#include <string>

#include "base/message_dialog.h"
#include "platform/clock.h"
#include "platform/sjis.h"

namespace vel {
namespace {

// printf over a text written in UTF-8 here: its Shift-JIS bytes never hold '%'
// outside the conversions, so the converted text is the format.
template <typename... Args>
std::string Format(std::string_view utf8Format, Args... args) {
  const std::string& format = Sjis(utf8Format);
  // Measures first, then writes into a string of that size; size + 1 covers the terminator slot
  // the string already owns. A negative size from a failed format gives an empty text.
  const int size = std::snprintf(nullptr, 0, format.c_str(), args...);
  std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
  std::snprintf(text.data(), text.size() + 1, format.c_str(), args...);
  return text;
}

constexpr uint32_t kSettleMs = 50;

} // namespace

TKSGX7::TKSGX7(TDisplayDevice& device) : device_(device), savedScreenSaver_(device.ScreenSaverEnabled()) {
  device_.SetPaintHandler([this] { Paint(); });
}

TKSGX7::~TKSGX7() {
  // The screen-saver setting is restored and OnDestroy runs while the device still exists. CleanUp
  // then frees the device, and the paint hook goes last because it refers to this object.
  device_.SetScreenSaverEnabled(savedScreenSaver_);
  if (OnDestroy)
    OnDestroy();
  CleanUp();
  device_.SetPaintHandler(nullptr);
}

void TKSGX7::SetDebugOption(TKSGXDebugOption option) {
  debugOption_ = option;
  SetKSGXDebugOption(option);
}

void TKSGX7::SetDisableScreenSaver(bool disable) {
  disableScreenSaver_ = disable;
  device_.SetScreenSaverEnabled(!disable);
}

void TKSGX7::Loaded() {
  SetDisableScreenSaver(disableScreenSaver_);
  SetDebugOption(debugOption_);
}

bool TKSGX7::FirstInitialize() {
  if (firstInitializeDone_)
    return true;
  const int32_t desktopBits = device_.DesktopBitDepth();
  // A windowed start needs the desktop at the configured depth. With InitialBitDepth 16 and a
  // 32-bit desktop, the message is shown and nothing is created. A depth of 0 or a full-screen
  // start skips the check.
  if (AutoDisplayModeInitialize && !InitializeFullScreen && InitialBitDepth != 0 &&
      InitialBitDepth != desktopBits) {
    ShowMessageDialog("",
                      Format("画面モードが不適切です。色数を %d ビットに設定して、起動しなおしてください。",
                             InitialBitDepth),
                      "OK");
    return false;
  }
  if (!Initialize(false, InitialScreenWidth, InitialScreenHeight, desktopBits, 0, ""))
    return false;
  // The mode table can be read only once a device exists.
  modes_.Fill(device_.DisplayModes());

  bool needChange = true;
  if (AutoDisplayModeInitialize) {
    bitDepth_ = InitialBitDepth;
    fullScreen_ = InitializeFullScreen;
    width_ = InitialScreenWidth;
    height_ = InitialScreenHeight;
    // A full-screen mode missing from the table is not tried: the window stays, and OnInit(true)
    // leaves the change to the handler. Without automatic setup, needChange stays true.
    needChange = fullScreen_ && !IsDisplayModeAvailable(width_, height_, bitDepth_, 0);
    if (!needChange && !Initialize(fullScreen_, width_, height_, bitDepth_, 0, ""))
      return false;
  }
  // Set before OnInit so the handler sees an initialised component.
  initialized_ = true;
  firstInitializeDone_ = true;
  if (OnInit)
    OnInit(needChange);
  return true;
}

bool TKSGX7::Initialize(bool fullScreen, int32_t width, int32_t height, int32_t bitDepth, int32_t refreshRate,
                        std::string_view driverName) {
  KSGXDetailLog(Format("スクリーンモード%d x %d x %d として初期化を開始します", width, height, bitDepth));
  // Going into or out of full screen waits for the screen to settle; a window
  // made again at the desktop's mode has nothing to wait for.
  const bool settle = fullScreen || fullScreen_;
  // Keeps Paint from restoring surfaces while the device is torn down and rebuilt.
  reinitializing_ = true;
  CleanUp();
  if (settle)
    SleepMs(kSettleMs);

  // The window keeps its border: full screen covers the desktop without
  // changing the window, so nothing of the form needs saving or re-hooking.
  if (fullScreen) {
    KSGXDetailLog(Sjis("フルスクリーンで初期化を開始します"));
    if (!driverName.empty()) {
      KSGXDetailLog(Sjis("指定されたドライバ ") + std::string(driverName) + Sjis(" を使用します"));
      KSGXDetailLog(Sjis("指定されたドライバが見つからなかったので、デフォルトのドライバを使用します"));
    } else {
      KSGXDetailLog(Sjis("デフォルトのドライバを使用します"));
    }
  } else {
    KSGXDetailLog(Sjis("ウィンドウモードで初期化を開始します"));
  }
  // Every failure path clears reinitializing_ so later paints restore surfaces again.
  const auto failed = [this] {
    reinitializing_ = false;
    return false;
  };
  if (KSGXCheckResult(device_.CreateDevice(), Sjis("DirectDrawオブジェクトが作成できません")) != 0)
    return failed();
  // Set as soon as the device exists, so CleanUp releases it even when a later step fails.
  deviceMade_ = true;
  KSGXDetailLog(Sjis("DirectDrawオブジェクトを作成しました"));

  if (fullScreen) {
    if (KSGXCheckResult(device_.SetFullScreen(true),
                        Format("画面モード%dx%dx%dの初期化に失敗しました", width, height, bitDepth)) != 0)
      return failed();
  } else if (KSGXCheckResult(device_.SetFullScreen(false), Sjis("協調レベルの設定に失敗しました")) != 0) {
    return failed();
  }
  if (KSGXCheckResult(device_.CreateBackBuffer(width, height), Sjis("バックバッファの作成に失敗しました")) != 0)
    return failed();
  if (!fullScreen)
    KSGXDetailLog(Sjis("バックバッファをシステムメモリに配置します"));

  // The depth recorded is the desktop's, whatever bitDepth asked for.
  bitDepth_ = device_.DesktopBitDepth();
  fullScreen_ = fullScreen;
  refreshRate_ = refreshRate;
  width_ = width;
  height_ = height;
  backBuffer_ = std::make_unique<TKSGXGenSurface>(*device_.BackBuffer());

  reinitializing_ = false;
  // Skipped during FirstInitialize, which reports through OnInit instead.
  if (firstInitializeDone_ && OnChangeDisplayMode)
    OnChangeDisplayMode();

  // Centred on the screen; a game larger than the screen starts left of and
  // above it. Division truncates toward zero.
  device_.SetWindowPosition((device_.ScreenWidth() - width) / 2, (device_.ScreenHeight() - height) / 2);
  if (FormPaint)
    FormPaint();
  if (settle)
    SleepMs(kSettleMs);
  return true;
}

bool TKSGX7::InitializeFullScreenMode(int32_t width, int32_t height, int32_t bitDepth, int32_t refreshRate,
                                      std::string_view driverName) {
  return Initialize(true, width, height, bitDepth, refreshRate, driverName);
}

bool TKSGX7::InitializeWindowed(int32_t width, int32_t height) {
  return Initialize(false, width, height, bitDepth_, 0, "");
}

bool TKSGX7::Reinitialize() {
  const bool done = fullScreen_ ? Initialize(true, width_, height_, bitDepth_, 0, "")
                                : Initialize(false, width_, height_, bitDepth_, 0, "");
  if (!done) {
    // The message goes through the check path with code 1, and surfaces are restored only after a
    // successful rebuild.
    KSGXCheckResult(1, Sjis("ディスプレイの再構成に失敗しました。"));
    return false;
  }
  RestoreSurfaces();
  return true;
}

// forceBlt is not used; the result is true only with a back buffer and a present that returns 0.
bool TKSGX7::Flip(bool) {
  // Every present copies the back buffer to the window, stretched to the client
  // area; there is no page flipping to choose instead.
  return backBuffer_ && device_.Present(false, VsyncAtWindowed) == 0;
}

void TKSGX7::RestoreSurfaces() {
  if (backBuffer_)
    backBuffer_->RestoreIfLost();
}

bool TKSGX7::IsDisplayModeAvailable(int32_t width, int32_t height, int32_t bitCount, int32_t refreshRate) const {
  return modes_.IsAvailable(width, height, bitCount, refreshRate);
}

void TKSGX7::CleanUp() {
  // Nothing is released before a device exists, and a second call does nothing because deviceMade_
  // is cleared below.
  if (!deviceMade_)
    return;
  KSGXDetailLog(Sjis("…DirectDraw/3D関連オブジェクトを全て解放します…"));
  // OnCleanUp runs only after FirstInitialize finished, not for the rebuilds inside it.
  if (initialized_) {
    KSGXDetailLog(Sjis("オフスクリーンサーフェスを全て解放しました"));
    if (OnCleanUp)
      OnCleanUp();
  }
  if (backBuffer_) {
    // The back-buffer surface goes before the device that provided it is released.
    backBuffer_.reset();
    KSGXDetailLog(Sjis("バックバッファを解放しました"));
  }
  device_.ReleaseDevice();
  deviceMade_ = false;
  KSGXDetailLog(Sjis("プライマリサーフェスを解放しました"));
  KSGXDetailLog(Sjis("DirectDrawを解放しました"));
  KSGXDetailLog(Sjis("…DirectDraw/3D関連オブジェクト、解放終了しました…"));
}

void TKSGX7::Paint() {
  // Surfaces are left alone before initialisation and during a rebuild; the form paints in every
  // case.
  if (initialized_ && !reinitializing_) {
    RestoreSurfaces();
    RefreshPalette();
    if (OnRestore)
      OnRestore();
  }
  if (FormPaint)
    FormPaint();
}

} // namespace vel
