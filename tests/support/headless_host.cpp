/*
 * Drives the script interpreter without a window or engine. THeadlessHost packs Shift-JIS scripts
 * into a temporary game folder and makes that folder current. It then wires a test clock, an input
 * state fed from its own event queue, hot keys, stub widgets and sound into a TVelScript. Tests
 * call Start, schedule input with KeyAt and ClickAt, then Run frames. Each frame pushes its
 * scheduled events, advances the clock, updates input and script, and records a THostFrame.
 * Construction changes process-wide state (current folder, error-log folder, clock source,
 * ErrorRaised), and the destructor sets each back.
 */
#include "support/headless_host.h"

#include "base/data_access.h"
#include "base/error_log.h"
#include "base/sjis_text.h"
#include "objects/text_objects.h"
#include "platform/sjis.h"
#include "platform/virtual_keys.h"
#include "support/pack_builder.h"

#include <stdexcept>

namespace vel::test {

// Bindings are scanned in table order, so when two bound codes are on in one frame the earlier
// binding wins. bindings_ refers to the host's vector, so keys bound after construction are polled
// too.
std::optional<THotKeyHit> THostSystemKeys::Poll() {
  for (const THostHotKey& binding : bindings_) {
    if (input_.IsInput(binding.code)) return THotKeyHit{binding.action, binding.label, binding.parameter};
  }
  return std::nullopt;
}

// A button the test never configured reads as 0. index must lie in 0..3, the size of
// TButton::ints; the same range holds for ButtonText.
int32_t THostWidgets::ButtonInt(const TVelObjectDataCustom& button, int index) const {
  const auto it = buttons.find(button.Name());
  return it == buttons.end() ? 0 : it->second.ints[static_cast<size_t>(index)];
}

std::string THostWidgets::ButtonText(const TVelObjectDataCustom& button, int index) const {
  const auto it = buttons.find(button.Name());
  return it == buttons.end() ? std::string() : it->second.texts[static_cast<size_t>(index)];
}

bool THostWidgets::ButtonChecked(const TVelObjectDataCustom& button) const {
  const auto it = buttons.find(button.Name());
  return it != buttons.end() && it->second.checked;
}

// operator[] creates the entry, so checking or locking an unconfigured button gives it zero ints
// and empty texts.
void THostWidgets::SetButtonCheck(TVelObjectDataCustom& button, bool on) { buttons[button.Name()].checked = on; }

void THostWidgets::SetButtonLock(TVelObjectDataCustom& button, bool locked) {
  buttons[button.Name()].locked = locked;
}

// A window with no status set by the test reads as 0.
int32_t THostWidgets::MessageStatus(const TVelObjectDataCustom& window) const {
  const auto it = messageStatus.find(window.Name());
  return it == messageStatus.end() ? 0 : it->second;
}

namespace {

// Codes computed at compile time from the command names and compared against the code the
// interpreter passes to General.
constexpr int32_t kCal = CommandCodeOf("cal");
constexpr int32_t kVar = CommandCodeOf("var");
constexpr int32_t kGvar = CommandCodeOf("gvar");
constexpr int32_t kSvar = CommandCodeOf("svar");
constexpr int32_t kScp = CommandCodeOf("scp");
constexpr int32_t kWait = CommandCodeOf("wait");
constexpr int32_t kClk = CommandCodeOf("clk");
constexpr int32_t kBtn = CommandCodeOf("btn");
constexpr int32_t kStop = CommandCodeOf("stop");

// Returns true when the command is handled here and false for any other code.
bool MinimalGeneral(TVelScript& script, int32_t code, TArgumentList& arguments) {
  TScriptRoutine& routine = script.CurrentRoutine();
  if (code == kCal) {
    // Argument 0 is skipped. Each non-empty argument from 1 on is evaluated only for its side
    // effects, and the result is dropped.
    for (size_t i = 1; i < arguments.size(); ++i) {
      if (!arguments[i].empty()) script.Evaluate(arguments[i]);
    }
  } else if (code == kVar || code == kGvar || code == kSvar) {
    // Argument 1 is the type and names start at argument 2. Local variables are tied to the
    // current routine depth; game and system variables go to depth 0.
    const VariableSpace space = code == kVar    ? VariableSpace::Local
                                : code == kGvar ? VariableSpace::Game
                                                : VariableSpace::System;
    for (size_t i = 2; i < arguments.size(); ++i) {
      if (arguments[i].empty()) continue;
      script.Calculation().DeclareVariableOfType(arguments[i], arguments[1], space,
                                                 space == VariableSpace::Local ? script.RoutineDepth() : 0);
    }
  } else if (code == kScp) {
    // The scope is cleared, then refilled with the non-empty arguments packed to the front, and
    // names beyond the scope's size are dropped. For example, arguments "", "a", "", "b" fill slot
    // 0 with a and slot 1 with b.
    routine.ClearScope();
    for (size_t i = 1, slot = 0; i < arguments.size() && slot < routine.Scope.size(); ++i) {
      if (!arguments[i].empty()) routine.Scope[slot++] = arguments[i];
    }
  } else if (code == kWait) {
    // A count of 0 or less leaves the routine running; only a positive count enters Wait.
    routine.Counter = script.Evaluate(arguments[1]).integer;
    if (routine.Counter > 0) routine.WaitState = ScriptWaitState::Wait;
  } else if (code == kClk) {
    const int32_t ms = arguments[1].empty() ? 0 : script.Evaluate(arguments[1]).integer;
    // An omitted argument or 0 ms becomes -1. For example, clk with no argument sets Counter and
    // Counter2 to -1, while clk 500 sets both to 500.
    routine.Counter = ms == 0 ? -1 : ms;
    routine.Counter2 = routine.Counter;
    routine.WaitState = ScriptWaitState::ClickWait;
  } else if (code == kBtn) {
    // Same mapping as clk, but Counter2 is left as it was.
    const int32_t ms = arguments[1].empty() ? 0 : script.Evaluate(arguments[1]).integer;
    routine.Counter = ms == 0 ? -1 : ms;
    routine.WaitState = ScriptWaitState::ButtonWait;
  } else if (code == kStop) {
    // Both arguments are required here: the event label in argument 1 and the milliseconds in
    // argument 2, with 0 mapped to -1 as for clk.
    routine.EventLabel = script.ArgumentLabel(arguments[1]);
    const int32_t ms = script.Evaluate(arguments[2]).integer;
    routine.Counter = ms == 0 ? -1 : ms;
    routine.Counter2 = routine.Counter;
    routine.WaitState = ScriptWaitState::Stop;
  } else {
    return false;
  }
  return true;
}

// Declares the result and self-file variables in game space at depth 0; array names carry their
// sizes in brackets, as in ResultInt[16].
void MinimalSystemVariables(TVelScript& script) {
  TVelCalculation& calculation = script.Calculation();
  const auto game = [&](std::string_view name, std::string_view type) {
    calculation.DeclareVariableOfType(name, type, VariableSpace::Game, 0);
  };
  game("ResultInt[16]", "int");
  game("ResultStr[16]", "str");
  game("ResultObj[16]", "obj");
  game("ResultStopInt", "int");
  game("ResultClkInt", "int");
  game("ResultBtn", "obj");
  game("ResultBtnInt[4]", "int");
  game("ResultBtnStr[4]", "str");
  game("SelfFileName", "str");
  game("SelfFilePath", "str");
}

} // namespace

// The object factory compares the kind after Shift-JIS lowercasing, so "List" and "LIST" also
// match. It returns null for every other kind.
TScriptCommandSet MinimalCommands() {
  TScriptCommandSet commands;
  commands.General = MinimalGeneral;
  commands.InitSystemVariables = MinimalSystemVariables;
  commands.CreateObjectByKind = [](TVelScript&, std::string_view kind,
                                   std::string_view name) -> std::unique_ptr<TVelObjectDataCustom> {
    if (SJISLowerCase(kind) != "list") return nullptr;
    return std::make_unique<TVelObjectDataStringList>(std::string(name));
  };
  return commands;
}

THeadlessHost::THeadlessHost(const std::map<std::string, std::string>& scripts, TScriptCommandSet commands) {
  std::map<std::string, std::string> entries;
  // Each script is converted from UTF-8 to Shift-JIS before it is packed.
  for (const auto& [name, text] : scripts) entries[name] = Sjis(text);
  BuildPack(folder_.Path() / "GameData", 0, entries);

  // The current folder is switched before OpenPacks because the pack path it is given is relative.
  previousFolder_ = std::filesystem::current_path();
  std::filesystem::current_path(folder_.Path());
  SetErrorLogFolder(folder_.Path());
  ResetErrorLog();
  // ErrorRaised is a process-wide flag; it is cleared so an earlier test's error does not show in
  // this one.
  ErrorRaised = false;
  SetClockSource(&clock_);
  if (!OpenPacks("GameData\\", "")) throw std::runtime_error("cannot open the test pack");

  // The input state must exist before the system keys, which keep references to it and to
  // bindings_.
  input_ = std::make_unique<TInput>(window_, queue_);
  bindings_.push_back({vk::LButton, "click", "", ""});
  bindings_.push_back({vk::Return, "keyclick", "", ""});

  script_ = std::make_unique<TVelScript>();
  script_->Commands() = std::move(commands);
  script_->SetSystemKeys(std::make_unique<THostSystemKeys>(*input_, bindings_));
  auto widgets = std::make_unique<THostWidgets>();
  // A raw pointer is kept before ownership moves into the script, so Widgets() can reach the
  // object; it lives as long as script_.
  widgets_ = widgets.get();
  script_->SetWidgets(std::move(widgets));
  TScriptEnvironment environment;
  environment.Input = input_.get();
  environment.Sound = &sound_;
  if (!script_->Initialize(environment)) throw std::runtime_error("cannot initialise the script");
}

THeadlessHost::~THeadlessHost() {
  script_.reset();  // saves its system data into the game folder
  ClosePacks();
  SetClockSource(nullptr);
  ErrorRaised = false;
  SetErrorLogFolder({});
  ResetErrorLog();
  // Restored last, after everything that may still write into the game folder has been shut down.
  std::filesystem::current_path(previousFolder_);
}

bool THeadlessHost::Start(std::string_view file, std::string_view label) {
  script_->Reset();
  // Let the input state's reset lock pass, so scheduled input counts from frame 0.
  clock_.Advance(TInput::ResetLockMs);
  input_->Update();
  const bool ok = script_->Reader().JumpTo(file, label);
  // SetSelfFile runs whether or not the jump succeeded; only the jump's result is returned.
  script_->SetSelfFile();
  return ok;
}

// Frames are the host's own counter, nextFrame_. KeyAt(3, k) queues the down event for frame 3 and
// the up event for frame 4. Entries for frames already run are never pushed.
void THeadlessHost::KeyAt(int frame, int32_t key) {
  scheduled_[frame].push_back(TInputEvent::KeyDown(key));
  scheduled_[frame + 1].push_back(TInputEvent::KeyUp(key));
}

void THeadlessHost::ClickAt(int frame, int32_t x, int32_t y) {
  // The motion goes in before the button-down, so the press lands at (x, y).
  scheduled_[frame].push_back(TInputEvent::Motion(x, y));
  scheduled_[frame].push_back(TInputEvent::ButtonDown(vk::LButton));
  scheduled_[frame + 1].push_back(TInputEvent::ButtonUp(vk::LButton));
}

TVelObjectDataCustom& THeadlessHost::AddButton(ObjectKind kind, const std::string& name, int32_t left, int32_t top,
                                               int32_t right, int32_t bottom) {
  // The face hits a click when left <= x < right and top <= y < bottom.
  auto face = std::make_unique<THostButtonFace>(left, top, right, bottom);
  std::unique_ptr<TVelObjectDataCustom> button;
  if (kind == ObjectKind::SysButton) {
    button = std::make_unique<TVelObjectDataSysButton>(name, std::move(face));
  } else {
    button = std::make_unique<TVelObjectDataButton>(name, std::move(face));
  }
  // The reference is taken before ownership moves, so it points at the object the script now
  // holds.
  TVelObjectDataCustom& added = *button;
  if (!script_->Objects().Add(std::move(button))) throw std::runtime_error("cannot add button " + name);
  return added;
}

std::string THeadlessHost::Value(std::string_view expression) {
  TVelCalculation& calculation = script_->Calculation();
  // Error reporting is switched off for the evaluation and the earlier setting put back. Without
  // this, a failing watched expression would write lines that Run records as the frame's errors.
  const bool report = calculation.ErrorReport();
  calculation.SetErrorReport(false);
  std::string text = script_->Evaluate(expression).text;
  calculation.SetErrorReport(report);
  return text;
}

// nextFrame_ carries on across calls, so Run(2, ...) then Run(3, ...) gives indexes 0, 1 and then
// 2, 3, 4.
std::vector<THostFrame> THeadlessHost::Run(int frames, int32_t elapsedMs) {
  std::vector<THostFrame> run;
  for (int i = 0; i < frames; ++i, ++nextFrame_) {
    // Events are queued before the clock advances and the input updates, so this frame's Update
    // sees them.
    if (const auto it = scheduled_.find(nextFrame_); it != scheduled_.end()) queue_.Push(it->second);
    clock_.Advance(static_cast<uint64_t>(elapsedMs));
    input_->Update();

    // The log length is taken before the script update, so only lines written during this frame
    // are copied. The std::min keeps the start in range if the log got shorter.
    const size_t errorsBefore = ErrorLogLines().size();
    script_->Update(elapsedMs, true);

    THostFrame frame;
    frame.index = nextFrame_;
    frame.linesRun = script_->LinesRun();
    frame.waitState = script_->CurrentRoutine().WaitState;
    frame.request = script_->SystemRequest();
    frame.requestLabel = script_->RequestLabel();
    frame.inputMode = script_->InputMode();
    for (const std::string& expression : watched_) frame.variables[expression] = Value(expression);
    const std::vector<std::string>& lines = ErrorLogLines();
    frame.errors.assign(lines.begin() + static_cast<std::ptrdiff_t>(std::min(errorsBefore, lines.size())),
                        lines.end());
    // Cleared each frame, so one frame's error does not carry into the next.
    ErrorRaised = false;
    run.push_back(frame);
    // trace_ keeps every frame across runs, while run holds only this call's frames; the copy goes
    // into run before the move.
    trace_.push_back(std::move(frame));
  }
  return run;
}

} // namespace vel::test
