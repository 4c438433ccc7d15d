#include "shell/program.h"

#include "base/table_math.h"
#include "devices/ksax7.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/headless_display.h"
#include "platform/library_loader.h"
#include "platform/native_forms.h"
#include "platform/open_uri.h"
#include "platform/icon_file.h"
#include "platform/indicator_tray.h"
#include "platform/input_events.h"
#include "platform/instance_lock.h"
#include "platform/png_writer.h"
#include "platform/sdl_app_window.h"
#include "platform/sdl_display.h"
#include "platform/sdl_window_events.h"
#include "platform/termination_signals.h"
#include "script/saves/save_data.h"
#include "shell/headless_pad.h"
#include "shell/headless_forms.h"
#include "shell/input_script.h"
#include "shell/main_form.h"
#include "shell/program_loop.h"
#include "shell/start_refusal.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>

namespace vel {
namespace {

// The random table's seed in headless runs.
constexpr uint32_t kHeadlessRandomSeed = 1;
// The day headless runs date their saves from, on the virtual clock.
constexpr TSaveTime kHeadlessSaveDay{2000, 1, 1, 0, 0, 0};
// The exit status of a run whose requested output (PNG, WAV, frame hashes) could not be written.
constexpr int kOutputFailed = 1;
// The exit status of a start that did not take its game's lock (the game runs already).
constexpr int kNotStarted = 1;
// The exit status of a headless run whose scripts stopped on an error.
constexpr int kScriptsStopped = 3;

// Says on standard error that the output named on the command line could not be written.
void ReportUnwritable(const std::filesystem::path& named) { std::fprintf(stderr, "vel: cannot write %s\n", named.c_str()); }

// FNV-1a of the frame's bytes.
uint64_t FrameHash(const uint32_t* pixels, size_t count) {
  uint64_t hash = 14695981039346656037ull;
  const auto* bytes = reinterpret_cast<const unsigned char*>(pixels);
  for (size_t i = 0; i < count * 4; ++i) {
    hash ^= bytes[i];
    hash *= 1099511628211ull;
  }
  return hash;
}

// The platform of a run, with what the run itself asks of it.
class TRunPlatform : public TFormPlatform {
public:
  // Pumps the window system's events before a frame; nothing headless.
  virtual void PumpEvents(TMainForm&) {}
  // The hash of the frame shown last, and that frame written as a PNG file.
  virtual uint64_t ShownFrameHash() = 0;
  virtual bool WriteShownFrame(const std::filesystem::path& png) = 0;
};

// Off-screen and silent, on the virtual clock.
class THeadlessPlatform final : public TRunPlatform {
public:
  THeadlessPlatform(std::filesystem::path wav, std::optional<THeadlessPads> pads)
      : wav_(std::move(wav)), pads_(std::move(pads)) {}
  TDisplayDevice& Display() override { return display_; }
  TSoundBackend SoundBackend() const override { return TSoundBackend::Headless; }
  std::filesystem::path WavPath() const override { return wav_; }
  std::unique_ptr<TTrayBackend> MakeTray() override { return nullptr; }
  std::unique_ptr<TAppWindow> MakeAppWindow() override { return nullptr; }
  bool WindowActive() const override { return true; }
  void SetIcon(const std::string&) override {}
  // The input script's pad when it presses one, else the system's.
  std::unique_ptr<TJoysticks> MakeJoysticks() override {
    return pads_ ? std::make_unique<THeadlessPads>(*pads_) : TFormPlatform::MakeJoysticks();
  }
  uint64_t ShownFrameHash() override { return FrameHash(display_.Frame().data(), display_.Frame().size()); }
  bool WriteShownFrame(const std::filesystem::path& png) override { return display_.WriteFramePng(png); }

private:
  THeadlessDisplay display_;
  std::filesystem::path wav_;
  std::optional<THeadlessPads> pads_;
};

// An SDL window with GTK dialogs and a StatusNotifier tray icon.
class TDesktopPlatform final : public TRunPlatform {
public:
  TDesktopPlatform() {
    SetDialogOwner([this] { return DialogOwnerOf(display_.Window()); });
  }
  TDisplayDevice& Display() override { return display_; }
  TSoundBackend SoundBackend() const override { return TSoundBackend::Sdl; }
  ~TDesktopPlatform() override { SetDialogOwner(nullptr); }
  std::unique_ptr<TTrayBackend> MakeTray() override { return TIndicatorTray::Create(icon_ ? &*icon_ : nullptr); }
  std::unique_ptr<TAppWindow> MakeAppWindow() override {
    if (!display_.Window()) return nullptr;
    if (icon_) SetWindowIcon(display_.Window(), *icon_);
    return std::make_unique<TSdlAppWindow>(display_.Window());
  }
  bool WindowActive() const override { return events_.HasFocus(); }
  void SetIcon(const std::string& bytes) override { icon_ = DecodeIcon(bytes); }
  void PumpEvents(TMainForm& form) override {
    display_.PumpEvents();
    PumpDesktopEvents();
    if (events_.TakeCloseRequest()) form.CloseBox();
  }
  uint64_t ShownFrameHash() override {
    const TBackBuffer* buffer = display_.BackBuffer();
    return buffer ? FrameHash(buffer->Pixels(), static_cast<size_t>(buffer->Width()) * buffer->Height()) : 0;
  }
  bool WriteShownFrame(const std::filesystem::path& png) override {
    const TBackBuffer* buffer = display_.BackBuffer();
    return buffer && WritePng(png, buffer->Pixels(), buffer->Width(), buffer->Height());
  }

private:
  TSdlDisplay display_;
  TSdlWindowEvents events_;
  std::optional<TIconPicture> icon_;
};

bool HasDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

// Runs the game on `platform` to its end, with the input script's events,
// pad and form answers when there is one, on the virtual clock when headless;
// writes the frame hashes and the last frame when asked. The program's exit code.
int RunGame(TRunPlatform& platform, const TRunOptions& options, const TInputScript* input, THeadlessPads* pads,
            THeadlessForms* forms, TTestClock* virtualClock, const std::filesystem::path& png, std::ofstream& hashes) {
  TMainForm form(platform, options.allowPlugIns);
  TProgramLoop::TSteps steps;
  if (!virtualClock) steps.events = [&] { platform.PumpEvents(form); };
  if (input)
    steps.input = [&](int64_t frame) {
      input->PushFrame(frame, SystemInputQueue());
      if (pads)
        if (const auto held = input->PadButtons(frame)) pads->Hold(*held);
      if (forms) forms->Release(frame);
    };
  if (hashes.is_open())
    steps.output = [&](int64_t frame) {
      char line[48];
      std::snprintf(line, sizeof line, "%lld %016llx\n", static_cast<long long>(frame),
                    static_cast<unsigned long long>(platform.ShownFrameHash()));
      hashes << line;
    };
  TProgramLoop loop(form, std::move(steps), virtualClock, options.frames);
  while (loop.Turn()) {
  }
  bool outputFailed = false;
  if (!png.empty() && form.Started() && !platform.WriteShownFrame(png)) {
    ReportUnwritable(options.png);
    outputFailed = true;
  }
  if (hashes.is_open() && !hashes.flush()) {
    ReportUnwritable(options.frameHashes);
    outputFailed = true;
  }
  if (form.ExitCode() != 0) return form.ExitCode();
  // A headless run reports the error its scripts stopped on; a window shows it in its overlay.
  if (loop.StoppedOnError()) {
    std::fputs(loop.ErrorReport().c_str(), stderr);
    return kScriptsStopped;
  }
  return outputFailed ? kOutputFailed : 0;
}

} // namespace

int RunProgram(const TRunOptions& options) {
  std::error_code ec;
  if (!std::filesystem::is_directory(options.gameFolder, ec)) {
    std::fprintf(stderr, "vel: %s is not a folder\n", options.gameFolder.c_str());
    return 2;
  }
  std::optional<TInputScript> input;
  if (!options.input.empty()) {
    std::string error;
    input = TInputScript::Load(options.input, error);
    if (!input) {
      std::fprintf(stderr, "vel: %s\n", error.c_str());
      return 2;
    }
  }
  // Output files named relative to where the program was started.
  const auto outside = [](const std::filesystem::path& path) {
    return path.empty() ? path : std::filesystem::absolute(path);
  };
  const std::filesystem::path png = outside(options.png);
  const std::filesystem::path wav = outside(options.wav);

  // Before SDL starts, which then leaves these signals to us.
  CatchTerminationSignals();
  const bool headless = options.headless || !HasDisplay();
  SetFormsHeadless(headless);
  // Nothing is written before the lock is taken: a start refused on a running
  // game leaves that game's outputs alone.
  std::string refusal;
  const auto lock = TInstanceLock::Acquire(options.gameFolder, &refusal);
  if (!lock) {
    ReportStartRefused(refusal, !headless);
    return kNotStarted;
  }
  std::ofstream hashes;
  if (!options.frameHashes.empty()) {
    hashes.open(outside(options.frameHashes), std::ios::trunc);
    if (!hashes) {
      ReportUnwritable(options.frameHashes);
      return kOutputFailed;
    }
  }
  // The sound device writes the WAV file; that it can be made is known before the run.
  if (!wav.empty() && !std::ofstream(wav, std::ios::binary | std::ios::trunc)) {
    ReportUnwritable(options.wav);
    return kOutputFailed;
  }
  const std::filesystem::path startFolder = std::filesystem::current_path();
  std::filesystem::current_path(options.gameFolder);

  AllowDesktopRequests(!headless);
  AllowGameLibraries(options.allowPlugIns);
  // Headless runs leave the desktop's clipboard alone: scripts get one in memory.
  static TMemoryClipboard headlessClipboard;
  SetScriptClipboard(headless ? &headlessClipboard : nullptr);
  TTestClock virtualClock(0);
  std::optional<THeadlessPads> headlessPads;
  std::optional<THeadlessForms> headlessForms;
  std::unique_ptr<THeadlessPlatform> headlessPlatform;
  std::unique_ptr<TDesktopPlatform> desktopPlatform;
  if (headless) {
    // Virtual time and a fixed random table: the same game and input give the same frames.
    SetClockSource(&virtualClock);
    FillRandomTable(kHeadlessRandomSeed);
    SetSaveTimeStart(kHeadlessSaveDay);
    if (input && input->UsesPad()) headlessPads.emplace();
    if (input && !input->FormAnswers().empty()) headlessForms.emplace(input->FormAnswers());
    headlessPlatform = std::make_unique<THeadlessPlatform>(wav, headlessPads);
  } else {
    desktopPlatform = std::make_unique<TDesktopPlatform>();
  }
  TRunPlatform& platform = headless ? static_cast<TRunPlatform&>(*headlessPlatform) : *desktopPlatform;
  const int exitCode = RunGame(platform, options, input ? &*input : nullptr, headlessPads ? &*headlessPads : nullptr,
                               headlessForms ? &*headlessForms : nullptr, headless ? &virtualClock : nullptr, png,
                               hashes);
  std::filesystem::current_path(startFolder, ec);
  AllowDesktopRequests(false);
  if (headless) SetClockSource(nullptr);
  return exitCode;
}

} // namespace vel
