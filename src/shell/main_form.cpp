#include "shell/main_form.h"

#include "base/data_access.h"
#include "base/error_log.h"
#include "base/font_settings.h"
#include "base/message_dialog.h"
#include "base/message_table.h"
#include "base/settings_files.h"
#include "base/stream.h"
#include "base/system_data.h"
#include "base/system_info.h"
#include "base/whole_file.h"
#include "devices/directx_pack.h"
#include "devices/ffmpeg_library.h"
#include "devices/joy_to_mouse.h"
#include "devices/ksax7.h"
#include "devices/ksgx7.h"
#include "devices/input_state.h"
#include "devices/ksix7.h"
#include "devices/vorbis_file_dll.h"
#include "imaging/text/font_slots.h"
#include "objects/vel_dll_custom_object.h"
#include "platform/clock.h"
#include "platform/native_forms.h"
#include "platform/sjis.h"
#include "platform/terminal_text.h"
#include "script/reader/regex_binding.h"
#include "script/reader/script_reader.h"
#include "script/reader/script_replace.h"
#include "script/interpreter/vel_script.h"
#include "shell/exit_dialog.h"
#include "shell/late_tray.h"
#include "shell/pad_menu_form.h"
#include "shell/print_screen_lock.h"
#include "shell/program_error_report.h"
#include "shell/startup_menu_form.h"
#include "shell/task_tray.h"
#include "shell/vel_system.h"

#include <cstdio>

namespace vel {
namespace {

constexpr const char* kConfigFile = "GameData\\System\\config.txt";
constexpr const char* kPadConfigFile = "GameData\\System\\config_pad.txt";
constexpr uint64_t kTrayDelayMs = 1000;

// Whether "SysStartUp.s" holds the label, so that calling it can run at all.
bool SystemScriptHasLabel(std::string_view label) {
  TVelReader reader;
  return reader.LoadScript("SysStartUp.s", true) && reader.FindLabel(label) >= 0;
}

} // namespace

TMainForm::TMainForm(TFormPlatform& platform, bool allowPlugIns) : platform_(platform), allowPlugIns_(allowPlugIns) {
  // The screenshot lock exists but never touches the clipboard in this program.
  screenshotLock_ = std::make_unique<TPrintScreenLock>(250);
  screenshotLock_->SetText("***");
  screenshotLock_->SetEnabled(false);
  // Early failures can already be worded from a loose message file.
  if (const auto loose = ReadWholeFileBeneath("GameData\\System\\Message.Dat", TWholeFileKind::Settings)) {
    try {
      LoadMessageTable(MessageTable, loose.get());
    } catch (const std::exception&) {
    }
  }
  display_ = std::make_unique<TKSGX7>(platform_.Display());
  // The first initialisation only opens the window; the screen mode is applied
  // once, by the screen-mode bundle, when the settings are known.
  display_->AutoDisplayModeInitialize = false;
  display_->FormPaint = [this] {
    if (engine_) engine_->Paint();
  };
  // While a modal form is open the game window still repaints when exposed;
  // what the player pressed meanwhile is forgotten once it closes.
  SetFormHooks([this] { platform_.Display().PumpEvents(); },
               [this] {
                 if (engine_) engine_->Input().Reset();
               });
}

TMainForm::~TMainForm() {
  SetFormHooks(nullptr, nullptr);
  if (engine_ && pack_) SaveConfigFile(SystemConfig, kConfigFile);
  if (engine_) engine_->GameScript().DeleteSaveFile("BackUpSaveData.svd");
  engine_.reset();
  plugIns_.reset();
  pack_.reset();
  // The thread stops before the pads it reads close.
  joyToMouse_.reset();
  ksix_.reset();
  joysticks_.reset();
  tray_.reset();
  trayBackend_.reset();
  appWindow_.reset();
  FreeVorbisFileDLL();
  FreeBregExpDLL();
  FreeScriptReplaceDLL();
  FreeSystemInfoDLL();
  ClosePacks();
  SetPackErrorHook(nullptr);
  sound_.reset();
  display_->FormPaint = nullptr;
  display_.reset();
  screenshotLock_.reset();
}

TFontSlotTarget* TMainForm::FontSlots() { return fontSlots_.get(); }

bool TMainForm::Idle() {
  if (inIdle_ || finished_) return false;
  inIdle_ = true;
  bool ran = false;
  try {
    UpdateTaskTray();
    if (closing_) {
      finished_ = true;
    } else if (!started_) {
      StartUp();
    } else {
      const TEngineMode mode = engine_->RunFrame();
      ran = mode != TEngineMode::Idle;
      // The tray's desktop connection is made a second into the game, so that
      // it does not hold back the first pictures.
      if (ran && !trayMade_ && !finished_ && NowMs() - startedMs_ >= kTrayDelayMs) MakeTaskTray();
      if (mode == TEngineMode::Quit) {
        closing_ = true;
        finished_ = true;
      }
    }
  } catch (...) {
    // Logged as a script error: a running engine stops its scripts at its
    // next frame; a start-up that did not finish ends the program as a
    // failed start does, saying why on standard error.
    LogException(std::current_exception());
    if (!started_) {
      if (!ErrorLogLines().empty()) std::fputs(ScriptErrorReport({ErrorLogLines().back()}).c_str(), stderr);
      Fail();
    }
  }
  inIdle_ = false;
  return ran;
}

void TMainForm::WaitForFrame() {
  if (started_ && !finished_ && !inIdle_) engine_->WaitForFrame();
}

void TMainForm::StartGamePads() {
  joysticks_ = platform_.MakeJoysticks();
  ksix_ = std::make_unique<TKSIXEX7>(*joysticks_);
  // Without a joystick subsystem the game goes on without pads (already reported).
  if (!ksix_->Initialize()) return;
  ksix_->SetDeadZone(64);
  joyToMouse_ = std::make_unique<TJoyToMouse>(ksix_.get());
  // The file is read before the thread runs, so its settings are never read half-set.
  joyToMouse_->LoadConfig(kPadConfigFile);
  joyToMouse_->Start();
}

void TMainForm::MakeTaskTray() {
  trayMade_ = true;
  if (!appWindow_) return;
  trayBackend_ = std::make_unique<TLateTray>();
  tray_ = std::make_unique<TTaskTray>(*trayBackend_, *appWindow_, true);
  tray_->SetPopupMenu({{Sjis("表示"), [this] { appWindow_->Restore(); }}});
  tray_->SetMinimizeCallback([this](bool minimized) { TrayMinimize(minimized); });
  UpdateTaskTray();
}

void TMainForm::UpdateTaskTray() {
  if (!tray_) return;
  const int32_t mode = SystemConfig.TaskTrayMode & 0xFF;
  // The desktop's tray is asked for once a mode wants an icon: a game that
  // shows none neither connects to it nor says that it is missing.
  if (!trayAsked_ && mode >= 1 && mode <= 3) {
    trayAsked_ = true;
    trayHost_ = trayBackend_->Connect(platform_.MakeTray());
  }
  // Without a notification area the window is still followed, in mode 0: no
  // icon and the taskbar button always shown, so a minimised game can come back.
  tray_->SetMode(trayHost_ ? mode : 0);
  tray_->Tick(NowMs());
}

void TMainForm::CloseBox() {
  if (closing_ || !started_) {
    closing_ = true;
    finished_ = true;
    return;
  }
  const std::string& label = SystemConfig.FormCloseEventLabel;
  // A game that answers the close box itself cannot while a movie plays: the
  // window closes at once.
  if (!label.empty() && engine_->MoviePlaying()) {
    Quit();
    return;
  }
  // A label the system script cannot take would leave the window unclosable:
  // the question is asked instead.
  if (label.empty() || !SystemScriptHasLabel(label)) {
    AskExitQuestion();
    return;
  }
  engine_->CallSystemLabel(label);
}

void TMainForm::Quit() {
  closing_ = true;
  finished_ = true;
}

void TMainForm::AskExitQuestion() {
  inIdle_ = true;
  const int answer = ShowExitDialog("", MessageText("APPCLOSE_Text"), MessageText("APPCLOSE_Exit"),
                                    MessageText("APPCLOSE_Reset"), MessageText("APPCLOSE_Cancel"));
  inIdle_ = false;
  if (answer == 1) {
    Quit();
  } else if (answer == 0) {
    engine_->Reset();
  }
}

bool TMainForm::IsActiveWindow() const { return platform_.WindowActive(); }

void TMainForm::SetCaption(std::string_view caption) { platform_.Display().SetTitle(caption); }

void TMainForm::MinimizeWindow() {
  if (appWindow_) appWindow_->Minimize();
}

void TMainForm::Fail() {
  closing_ = true;
  finished_ = true;
  exitCode_ = 1;
}

bool TMainForm::FailWith(std::string_view message, std::string_view okText) {
  ShowMessageDialog("", message, okText);
  Fail();
  return false;
}

bool TMainForm::FailWithKey(std::string_view key) { return FailWith(MessageText(key), MessageText("OK")); }

void TMainForm::TrayMinimize(bool minimized) {
  if (engine_ && SystemConfig.MinimizeSystemStop == 1) engine_->SetActive(!minimized);
}

bool TMainForm::LoadGameSettings() {
  const auto game = OpenDataStreamLogged("System\\etc\\Game.dat");
  if (!game) return false;
  ReadGameDat(SystemConfig, game.get());
  if (const auto defaults = OpenDataStreamLogged("System\\etc\\Config.txt"))
    ReadConfig(DefaultConfig, defaults.get());
  SetApplicationTitle(SystemConfig.GameTitle);
  platform_.Display().SetTitle(SystemConfig.GameTitle);
  if (const auto icon = OpenDataStreamLogged("system\\etc\\icon.ico")) {
    const auto* bytes = reinterpret_cast<const char*>(icon->Memory());
    platform_.SetIcon(std::string(bytes, static_cast<size_t>(icon->Size())));
  }
  return true;
}

namespace {

// The window's message names nothing: standard error says which pack index
// is broken, or else which folder lacks what.
void ReportNoGameData(const std::string& brokenIndex) {
  if (!brokenIndex.empty()) {
    std::fprintf(stderr, "vel: the game's data is damaged: %s cannot be read as a pack index\n",
                 TerminalText(brokenIndex).c_str());
    return;
  }
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::current_path(ec);
  std::fprintf(stderr,
               "vel: %s is no game folder: its GameData folder holds no pack that opens "
               "(data0.pack with data0.hash, up to data15)\n",
               folder.c_str());
}

} // namespace

bool TMainForm::StartUp() {
  const std::string& dataMissing = Sjis("起動に必要なデータがみつからないため起動できません。");
  const std::string& ok = Sjis("ＯＫ");
  if (!__builtin_cpu_supports("mmx"))
    return FailWith(Sjis("このアプリケーションを動かすためにはMMX機能が必要です。"), ok);
  std::string brokenIndex;
  if (!OpenPacks("GameData\\", "", &brokenIndex)) {
    ReportNoGameData(brokenIndex);
    return FailWith(dataMissing, ok);
  }
  if (const auto messages = OpenDataStreamLogged("System\\etc\\Message.Dat"))
    LoadMessageTable(MessageTable, messages.get());
  if (!LoadGameSettings()) return FailWith(Sjis("設定に必要なデータがみつからないため起動できません。"), ok);
  ClosePacks();
  if (!OpenPacks("GameData\\", SystemConfig.CDMountPath, &brokenIndex)) {
    ReportNoGameData(brokenIndex);
    return FailWith(dataMissing, ok);
  }
  if (!LoadSystemInfoDLL("DLL\\SystemInfo.dll")) return FailWithKey("SystemInfoDLLERROR");
  LoadConfigFile(SystemConfig, kConfigFile);
  if (SystemConfig.ConfigForceWindowMode) SystemConfig.FullScreen = 0;
  // While the player looks at the start-up menu, the movie libraries load for
  // a game that may open with a movie.
  if (!SystemConfig.ConfigStartupSkip && NativeFormsShown()) PrefetchFFmpeg();
  // Leaving the start-up menu without starting ends the program quietly, the
  // settings saved; without a display the menu is not shown and start-up goes on.
  if (!SystemConfig.ConfigStartupSkip && !RunStartupMenu([] { RunPadMenuForm(kPadConfigFile); })) {
    SaveConfigFile(SystemConfig, kConfigFile);
    closing_ = true;
    finished_ = true;
    return false;
  }
  SaveConfigFile(SystemConfig, kConfigFile);
  SetVerifyChecksum(SystemConfig.CRCCheck == 1);
  SetPackErrorHook([this](const std::string& entry) {
    // Said on standard error too: the message may itself come from damaged data.
    std::fprintf(stderr, "vel: the game's data is damaged: %s fails its checksum\n", TerminalText(entry).c_str());
    ShowMessageDialog("", MessageText("CRCCHECKERROR"), MessageText("OK"));
    Fail();
  });

  // The display is first set up at the size Game.dat asks for, held to what
  // the display can take.
  TDirectXPack::ClampSettings(SystemConfig);
  display_->InitialScreenWidth = SystemConfig.ScreenWidth;
  display_->InitialScreenHeight = SystemConfig.ScreenHeight;

  bool oggLoaded = false;
  try {
    oggLoaded = LoadVorbisFileDLL("DLL\\wuvorbis.dll");
  } catch (const std::exception&) {
  }
  if (!oggLoaded) return FailWithKey("OggVorbisDLLERROR");
  if (!LoadBregExpDLL("DLL\\BREGEXP.dll")) return FailWithKey("BREGEXPDLLERROR");
  LoadScriptReplaceDLL("DLL\\SCRREP.dll");

  display_->Loaded();
  if (!display_->FirstInitialize()) return FailWithKey("DirectDrawERROR");
  sound_ = std::make_unique<TKSAX7>(platform_.SoundBackend(), platform_.WavPath());
  // 15 effect channels and the stream channel.
  sound_->ChannelCount = 16;
  if (!sound_->Initialize()) return FailWithKey("DirectSoundERROR");
  if (SystemConfig.UseGamePad == 1) StartGamePads();

  pack_ = std::make_unique<TDirectXPack>(*display_);
  pack_->SetSound(sound_.get());
  pack_->ApplyScreenMode();
  // The window exists only now: it is centred at the game's size here.
  TDisplayDevice& device = platform_.Display();
  device.SetWindowPosition((device.ScreenWidth() - SystemConfig.ScreenWidth) / 2,
                           (device.ScreenHeight() - SystemConfig.ScreenHeight) / 2);
  // The eight text font slots, set up as the settings choose.
  fontSlots_ = std::make_unique<TFontSlots>();
  ApplyFontSettings(SystemConfig, *fontSlots_);
  // A plug-in that cannot be used leaves its class unknown to the scripts; the game goes on.
  plugIns_ = std::make_unique<TVelDLLCustomObject>(
      SystemConfig, std::filesystem::current_path(), allowPlugIns_,
      [](const std::string& line) { std::fprintf(stderr, "vel: %s\n", TerminalSafe(line).c_str()); });
  engine_ = std::make_unique<TVelSystem>(*this);
  if (!engine_->Setup(*pack_)) return FailWithKey("EngineSetupERROR");

  appWindow_ = platform_.MakeAppWindow();
  started_ = true;
  startedMs_ = NowMs();
  engine_->Start();
  return true;
}

} // namespace vel
