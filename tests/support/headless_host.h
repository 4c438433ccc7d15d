#pragma once
#include "devices/input_state.h"
#include "objects/drawable_objects.h"
#include "platform/clock.h"
#include "platform/input_events.h"
#include "script/interpreter/vel_script.h"
#include "support/temp_dir.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vel::test {

// One frame of a headless run, as the host saw it after the script's update.
struct THostFrame {
  int index = 0;
  int32_t linesRun = 0;
  ScriptWaitState waitState = ScriptWaitState::Run;  // of the current routine
  ScriptRequest request = ScriptRequest::None;
  std::string requestLabel;
  ScriptInputMode inputMode = ScriptInputMode::Normal;
  std::map<std::string, std::string> variables;  // watched expressions -> text
  std::vector<std::string> errors;               // error-log lines written in the frame
};

// A hot key of the host's hot-key table: an input code word and what it does.
struct THostHotKey {
  int32_t code = 0;
  std::string action;
  std::string label;
  std::string parameter;
};

// The hot keys: the first binding whose input code is on this frame.
class THostSystemKeys final : public TScriptSystemKeys {
public:
  THostSystemKeys(TInput& input, const std::vector<THostHotKey>& bindings) : input_(input), bindings_(bindings) {}
  bool SaveToStream(TStream&) override { return true; }
  bool LoadFromStream(TStream&) override { return true; }
  void Clear() override {}
  std::optional<THotKeyHit> Poll() override;

private:
  TInput& input_;
  const std::vector<THostHotKey>& bindings_;
};

// A sound manager whose channels report what the test sets.
class THostSound final : public TScriptSound {
public:
  bool SaveToStream(TStream&) override { return true; }
  bool LoadFromStream(TStream&) override { return true; }
  TRestore ReadState(TStream&) override { return [] {}; }
  int32_t ChannelStatus(int32_t channel) const override {
    const auto it = status.find(channel);
    return it == status.end() ? kChannelStopped : it->second;
  }
  double PlayedSeconds(int32_t channel) const override {
    const auto it = played.find(channel);
    return it == played.end() ? 0.0 : it->second;
  }
  bool AnyMarkedChannelPlaying() const override { return markedPlaying; }
  void FlushDeferred() override { ++flushes; }

  std::map<int32_t, int32_t> status;
  std::map<int32_t, double> played;
  bool markedPlaying = false;
  int flushes = 0;
};

// Buttons and message windows as the widgets the interpreter reads.
class THostWidgets final : public TScriptWidgets {
public:
  struct TButton {
    std::array<int32_t, 4> ints{};
    std::array<std::string, 4> texts;
    bool checked = false;
    bool locked = false;
  };
  int32_t ButtonInt(const TVelObjectDataCustom& button, int index) const override;
  std::string ButtonText(const TVelObjectDataCustom& button, int index) const override;
  bool ButtonChecked(const TVelObjectDataCustom& button) const override;
  void SetButtonCheck(TVelObjectDataCustom& button, bool on) override;
  void SetButtonLock(TVelObjectDataCustom& button, bool locked) override;
  int32_t MessageStatus(const TVelObjectDataCustom& window) const override;

  std::map<std::string, TButton> buttons;       // by object name
  std::map<std::string, int32_t> messageStatus;  // by object name
};

// A rectangle that answers click tests: the face of a test button.
class THostButtonFace final : public TPresentationObject {
public:
  THostButtonFace(int32_t left, int32_t top, int32_t right, int32_t bottom)
      : left_(left), top_(top), right_(right), bottom_(bottom) {}
  void Reset() override {}
  void Update(int32_t, int32_t) override {}
  void Draw(TARGB8888CellDraw*, int32_t, int32_t, int32_t) override {}
  void MouseMove(int32_t, int32_t, int32_t) override {}
  bool SaveToStream(TStream&) override { return true; }
  bool LoadFromStream(TStream&) override { return true; }
  void RememberState() override {}
  void RestoreState() override {}
  int32_t X() const override { return left_; }
  int32_t Y() const override { return top_; }
  int32_t Z() const override { return 0; }
  int32_t Alpha() const override { return 255; }
  std::string FileName(int) const override { return {}; }
  bool Visible() const override { return true; }
  int32_t MotionIndex() const override { return -1; }
  std::string MotionName() const override { return {}; }
  int32_t EventMask() const override { return 255; }
  int32_t HotPointX() const override { return 0; }
  int32_t HotPointY() const override { return 0; }
  bool Click(int32_t code, int32_t x, int32_t y) override {
    return (code & 255) != 0 && x >= left_ && x < right_ && y >= top_ && y < bottom_;
  }
  // As the face of a message window: counts the page advances asked of it.
  void Advance(int32_t) override { ++advances; }

  int advances = 0;

private:
  int32_t left_, top_, right_, bottom_;
};

// Commands enough to drive the interpreter in tests, standing in for the
// general commands: cal (evaluate each argument), var / gvar / svar (type,
// names...), scp (object names as written), wait (ms), clk ([ms]), btn ([ms])
// and stop (event label, ms); the result and self-file variables; and objects
// of the "list" kind only.
TScriptCommandSet MinimalCommands();

// Runs a script headless: a game folder in a temporary directory (made the
// current folder), the scripts in a pack "GameData\data0.pack", a test clock,
// an input state on the host's own event queue, hot keys from a table and a
// sound manager the test steers. One host at a time.
// Each frame takes the events scheduled for it, updates the input and the
// script, clears ErrorRaised as the engine object does, and records a frame.
class THeadlessHost {
public:
  // `scripts`: file name -> script text written in UTF-8 (stored as Shift-JIS).
  explicit THeadlessHost(const std::map<std::string, std::string>& scripts,
                         TScriptCommandSet commands = MinimalCommands());
  ~THeadlessHost();
  THeadlessHost(const THeadlessHost&) = delete;
  THeadlessHost& operator=(const THeadlessHost&) = delete;

  TVelScript& Script() { return *script_; }
  TInput& Input() { return *input_; }
  THostWidgets& Widgets() { return *widgets_; }
  THostSound& Sound() { return sound_; }
  TTestClock& Clock() { return clock_; }
  const std::filesystem::path& GameFolder() const { return folder_.Path(); }

  // Hot keys; a left click on "click" and Return on "keyclick" are bound from the start.
  void BindKey(THostHotKey binding) { bindings_.push_back(std::move(binding)); }
  // Moves the script to the label of the file (after a reset).
  bool Start(std::string_view file, std::string_view label);
  // A key pressed in the frame and released in the next.
  void KeyAt(int frame, int32_t key);
  // The pointer moved to (x, y) and the left button clicked in the frame.
  void ClickAt(int frame, int32_t x, int32_t y);
  // An expression whose text each frame records.
  void Watch(std::string expression) { watched_.push_back(std::move(expression)); }
  // Adds a button object of the kind (button or system button) covering the rectangle.
  TVelObjectDataCustom& AddButton(ObjectKind kind, const std::string& name, int32_t left, int32_t top, int32_t right,
                                  int32_t bottom);

  // Runs frames with the same elapsed time each; returns the frames of this run.
  std::vector<THostFrame> Run(int frames, int32_t elapsedMs);
  const std::vector<THostFrame>& Trace() const { return trace_; }
  // The text of an expression now (errors not reported).
  std::string Value(std::string_view expression);

private:
  class TWindow final : public TInputWindow {
  public:
    int32_t ClientWidth() const override { return 800; }
    int32_t ClientHeight() const override { return 600; }
    void SetCursorShown(bool) override {}
    void MoveCursor(int32_t, int32_t) override {}
  };

  TTempDir folder_;
  std::filesystem::path previousFolder_;
  TTestClock clock_{1000};
  TInputEventQueue queue_;
  TWindow window_;
  std::unique_ptr<TInput> input_;
  std::vector<THostHotKey> bindings_;
  THostSound sound_;
  THostWidgets* widgets_ = nullptr;
  std::unique_ptr<TVelScript> script_;
  std::map<int, std::vector<TInputEvent>> scheduled_;
  std::vector<std::string> watched_;
  std::vector<THostFrame> trace_;
  int nextFrame_ = 0;
};

} // namespace vel::test
