#pragma once
// The engine object itself, headless, for the targets and seeds that need the
// engine's own objects: a small (200 x 150) off-screen display, the headless sound
// device, a test clock, box glyphs and the scripts and pictures of a small
// game served from memory. Its script makes an object of every drawable kind
// with pictures, binds hot keys and writes a page of message text.
#include "base/data_access.h"
#include "base/error_log.h"
#include "base/system_data.h"
#include "box_text_slots.h"
#include "devices/directx_pack.h"
#include "devices/ksax7.h"
#include "devices/ksgx7.h"
#include "devices/vorbis_file_dll.h"
#include "game_folder.h"
#include "imaging/image/argb_image.h"
#include "platform/clock.h"
#include "platform/headless_display.h"
#include "platform/input_events.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "platform/virtual_keys.h"
#include "script/interpreter/vel_script.h"
#include "shell/vel_system.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

namespace vel::fuzz {

// "StartUp.s" of the game (UTF-8). A long rule wipe at a priority is still
// running when the game is saved, so its state holds the screen's pictures.
inline constexpr std::string_view kEngineGameScript =
    "@@reset\n"
    "@@top\n"
    "\\var,skey,keys\n"
    "\\scp,keys\n"
    "\\a,65537,\"\",\"click\",0\n"
    "\\a,13,\"\",\"keyclick\",0\n"
    "\\a,27,\"\",\"menu\",0\n"
    "\\gvar,img,pic\n"
    "\\scp,pic\n"
    "\\l,\"pic.bmp\"\n"
    "\\p,10,10,10,0\n"
    "\\e\n"
    "\\gvar,simg,icon\n"
    "\\scp,icon\n"
    "\\l,\"pic.bmp\"\n"
    "\\p,150,10,300,0\n"
    "\\e\n"
    "\\gvar,msg,window\n"
    "\\scp,window\n"
    "\\l,\"window.bmp\"\n"
    "\\p,10,100,100,0\n"
    "\\ts,4,4,180,40\n"
    "\\e\n"
    "\\gvar,btn,ok\n"
    "\\scp,ok\n"
    "\\l,\"button.bmp\"\n"
    "\\p,60,20,200,0\n"
    "\\t,\"OK\"\n"
    "\\ui,1\n"
    "\\e\n"
    "\\gvar,sbtn,menuButton\n"
    "\\scp,menuButton\n"
    "\\l,\"button.bmp\"\n"
    "\\p,120,20,210,0\n"
    "\\e\n"
    "\\gvar,bar,scroll\n"
    "\\scp,scroll\n"
    "\\l,\"bar.bmp\",\"thumb.bmp\",0\n"
    "\\p,10,140,220\n"
    "\\mv,7\n"
    "\\v,3\n"
    "\\e\n"
    "\\scp,eff\n"
    "\\c,1\n"
    "\\fdi,60000,1,\"pic.bmp\",100\n"
    "\\gvar,list,names\n"
    "\\gvar,int,chapter\n"
    "\\gvar,str,hero\n"
    "\\cal,chapter = 2,hero = \"アリス\"\n"
    "\\scp,window\n"
    "\\t,\"[s,24,24]アリス「おはよう。」[w,300]今日は[c,$ffff0000]晴れ[c]。\"\n"
    "@@wait\n"
    "\\clk\n"
    "\\go,\"@@wait\"\n";

// Files of the game by normalised name: the scripts and the pictures.
inline const std::map<std::string, std::string>& EngineGameFiles() {
  static const std::map<std::string, std::string> files = [] {
    std::map<std::string, std::string> made;
    made["StartUp.s"] = Sjis(kEngineGameScript);
    made["SysStartUp.s"] = "@@top\r\n";
    for (const auto& [name, w, h, colour] : {std::tuple{"pic.bmp", 24, 16, 0xFF20A040u},
                                             std::tuple{"window.bmp", 64, 24, 0xC0000040u},
                                             std::tuple{"button.bmp", 40, 12, 0xFF4060A0u},
                                             std::tuple{"bar.bmp", 40, 4, 0xFF808080u},
                                             std::tuple{"thumb.bmp", 6, 4, 0xFFFFFFFFu}}) {
      TARGB8888 picture;
      picture.SetSize(w, h);
      for (uint32_t& p : picture.Store()->pixels) p = colour;
      TMemoryStream bmp;
      picture.SaveToStream(&bmp);
      made[name] = std::string(bmp.Bytes().begin(), bmp.Bytes().end());
    }
    return made;
  }();
  return files;
}

// The engine over the game, set up once per process (setting an engine up
// costs far more than a frame) and reset before each use. Needs the game
// folder as the current folder when made and when used.
class TFuzzEngine {
public:
  static TFuzzEngine& Instance() {
    static TFuzzEngine engine;
    return engine;
  }
  // The engine writes the system data as it goes, into the game folder, which
  // is made before the engine and so outlives it.
  ~TFuzzEngine() {
    const TInGameFolder inGameFolder;
    engine_.reset();
  }
  TFuzzEngine(const TFuzzEngine&) = delete;
  TFuzzEngine& operator=(const TFuzzEngine&) = delete;

  // Both scripts reset and at "@@reset", no input pending, no error raised,
  // an empty save folder.
  void Reset() {
    std::error_code ec;
    std::filesystem::remove_all("SaveData", ec);
    std::filesystem::create_directory("SaveData", ec);
    ForgetFolderListing();
    ApplySettings();
    SystemInputQueue().TakeAll();
    ErrorRaised = false;
    ResetErrorLog();
    engine_->Reset();
  }

  TVelSystem& Engine() { return *engine_; }

  // Runs frames one frame time apart; the left button is clicked in every
  // `clickEvery`-th frame.
  void Run(int frames, int clickEvery) {
    for (int i = 0; i < frames; ++i) {
      const bool click = clickEvery > 0 && i % clickEvery == clickEvery - 1;
      if (click) {
        SystemInputQueue().Push(TInputEvent::Motion(70, 25));
        SystemInputQueue().Push(TInputEvent::ButtonDown(vk::LButton));
      }
      clock_.Advance(21);
      engine_->RunFrame();
      if (click) SystemInputQueue().Push(TInputEvent::ButtonUp(vk::LButton));
    }
  }

private:
  TFuzzEngine() {
    if (!LoadVorbisFileDLL("DLL\\wuvorbis.dll")) std::abort();
    sound_.ChannelCount = 16;
    if (!sound_.Initialize()) std::abort();
    SetExistsHook([](const std::string& name) { return EngineGameFiles().contains(name); });
    SetOpenHook([](const std::string& name) -> std::unique_ptr<TMemoryStream> {
      const auto file = EngineGameFiles().find(name);
      if (file == EngineGameFiles().end()) return nullptr;
      return std::make_unique<TMemoryStream>(file->second.data(), file->second.size());
    });
    ApplySettings();
    SetClockSource(&clock_);
    if (!ksgx_.FirstInitialize()) std::abort();
    pack_.SetSound(&sound_);
    pack_.ApplyScreenMode();
    engine_ = std::make_unique<TVelSystem>(window_);
    if (!engine_->Setup(pack_)) std::abort();
  }

  static void ApplySettings() {
    SystemConfig.ScreenWidth = 200;
    SystemConfig.ScreenHeight = 150;
    SystemConfig.FPSLimit = 50;
    SystemConfig.StreamLength = 16384; // short stream buffers: each is cleared at every reset
  }

  class TWindow final : public TEngineWindow {
  public:
    uint32_t Color() const override { return color_; }
    void SetColor(uint32_t color) override { color_ = color; }
    bool IsActiveWindow() const override { return true; }
    void SetCaption(std::string_view) override {}
    void MinimizeWindow() override {}
    void Terminate() override {}

  private:
    uint32_t color_ = 0;
  };

  TTestClock clock_{1000};
  TKSAX7 sound_{TSoundBackend::Headless};
  TBoxSlots slots_; // installs itself as the text slots
  THeadlessDisplay display_{320, 240};
  TKSGX7 ksgx_{display_};
  TDirectXPack pack_{ksgx_};
  TWindow window_;
  std::unique_ptr<TVelSystem> engine_;
};

} // namespace vel::fuzz
