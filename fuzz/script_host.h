#pragma once
// A headless host for running scripts under the fuzzer: the standard command
// set, a backlog, a test clock, an input state fed by the host and a left click
// bound to the "click" hot key. The script files are served from memory.
#include "base/data_access.h"
#include "base/error_log.h"
#include "devices/input_state.h"
#include "platform/clock.h"
#include "platform/input_events.h"
#include "platform/paths.h"
#include "platform/virtual_keys.h"
#include "script/commands/install_commands.h"
#include "script/commands/log_backlog.h"
#include "script/reader/regex_binding.h"
#include "script/interpreter/vel_script.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace vel::fuzz {

// Every name ending in ".s" is served this text.
inline std::string& ServedScript() {
  static std::string text;
  return text;
}

inline bool IsScriptName(const std::string& name) {
  return name.size() > 2 && name[name.size() - 2] == '.' && (name.back() == 's' || name.back() == 'S');
}

// Serves ServedScript() through the data lookup's hooks, from then on.
inline void ServeScripts() {
  static const bool ready = [] {
    SetExistsHook(IsScriptName);
    SetOpenHook([](const std::string& name) -> std::unique_ptr<TMemoryStream> {
      if (!IsScriptName(name)) return nullptr;
      return std::make_unique<TMemoryStream>(ServedScript().data(), ServedScript().size());
    });
    return true;
  }();
  (void)ready;
}

// The game (UTF-8) whose saved states seed the game-state targets: an object
// of every drawable kind, a file object (holding the script's own lines) and a
// list object, a camera on the move, variables and backlog pages.
inline constexpr std::string_view kStateGameScript =
    "@@top\n"
    "\\gvar,img,pic,face[2]\n"
    "\\gvar,simg,icon\n"
    "\\gvar,msg,window\n"
    "\\gvar,btn,ok,cancel\n"
    "\\gvar,sbtn,menuButton\n"
    "\\gvar,bar,scroll\n"
    "\\gvar,file,settings\n"
    "\\gvar,list,names\n"
    "\\gvar,int,chapter\n"
    "\\gvar,str,hero\n"
    "\\cal,chapter = 2,hero = \"アリス\"\n"
    "\\scp,cam\n"
    "\\mm,6\n"
    "\\p,40,-20,900\n"
    "\\scp,settings\n"
    "\\l,\"main.s\"\n"
    "\\scp,log\n"
    "\\t,アリス,おはよう。[n],alice01.ogg,200,1\n"
    "\\o,hero,\"今日は\" + hero,\"\",255,0\n"
    "\\t,,地の文です。\n"
    "@@wait\n"
    "\\clk\n"
    "\\jmp,@@wait\n";

class TFuzzHost {
public:
  // Needs the game folder as the current folder; starts with an empty save folder.
  explicit TFuzzHost(TObjectFactories factories = {}) {
    static const bool ready = LoadBregExpDLL("DLL\\BREGEXP.dll");
    if (!ready) std::abort();
    ServeScripts();
    std::error_code ec;
    std::filesystem::remove_all("SaveData", ec);
    std::filesystem::create_directory("SaveData", ec);
    ForgetFolderListing();
    KeepErrorLogInMemory();
    ResetErrorLog();
    ErrorRaised = false;
    SetClockSource(&clock_);

    input_ = std::make_unique<TInput>(window_, queue_);
    script_ = std::make_unique<TVelScript>();
    InstallStandardCommands(script_->Commands(), std::move(factories));
    script_->SetBacklog(std::make_unique<TLogDataBacklog>());
    script_->SetSystemKeys(std::make_unique<TClickKey>(*input_));
    TScriptEnvironment environment;
    environment.Input = input_.get();
    if (!script_->Initialize(environment)) std::abort();
    clock_.Advance(TInput::ResetLockMs);  // lets the input state's reset lock pass
    input_->Update();
  }
  ~TFuzzHost() {
    script_.reset();
    SetClockSource(nullptr);
    ErrorRaised = false;
    ResetErrorLog();
  }
  TFuzzHost(const TFuzzHost&) = delete;
  TFuzzHost& operator=(const TFuzzHost&) = delete;

  TVelScript& Script() { return *script_; }

  // Runs frames of 16 ms; the left button is clicked in every `clickEvery`-th frame.
  void Run(int frames, int clickEvery) {
    for (int i = 0; i < frames; ++i) {
      const bool click = clickEvery > 0 && i % clickEvery == clickEvery - 1;
      if (click) {
        queue_.Push(TInputEvent::Motion(10, 10));
        queue_.Push(TInputEvent::ButtonDown(vk::LButton));
      }
      clock_.Advance(16);
      input_->Update();
      script_->Update(16, true);
      ErrorRaised = false;  // as the engine object does after each frame
      if (click) queue_.Push(TInputEvent::ButtonUp(vk::LButton));
    }
  }

private:
  class TWindow final : public TInputWindow {
  public:
    int32_t ClientWidth() const override { return 800; }
    int32_t ClientHeight() const override { return 600; }
    void SetCursorShown(bool) override {}
    void MoveCursor(int32_t, int32_t) override {}
  };

  class TClickKey final : public TScriptSystemKeys {
  public:
    explicit TClickKey(TInput& input) : input_(input) {}
    bool SaveToStream(TStream&) override { return true; }
    bool LoadFromStream(TStream&) override { return true; }
    void Clear() override {}
    std::optional<THotKeyHit> Poll() override {
      if (input_.IsInput(vk::LButton)) return THotKeyHit{"click", "", ""};
      return std::nullopt;
    }

  private:
    TInput& input_;
  };

  TTestClock clock_{1000};
  TInputEventQueue queue_;
  TWindow window_;
  std::unique_ptr<TInput> input_;
  std::unique_ptr<TVelScript> script_;
};

} // namespace vel::fuzz
