/*
 * Tests TInput, the per-frame keyboard and mouse state, against a fake 640x480 window and a test
 * clock. Each test builds a TInputRig, feeds events into its queue and calls Update at chosen
 * times. A query code combines a key code with state flags such as InputDown, InputPressed,
 * InputClicked or InputRepeating, and with modifier bits. The tests cover the lock after Reset or
 * after the focus returns, key repeat, times beyond 31 bits, exact modifier matching, clicks, the
 * wheel, input lists, emulated input, cursor auto-hide and pointer clamping.
 */
#include "devices/input_state.h"

#include <gtest/gtest.h>

#include "platform/clock.h"

namespace vel {
namespace {

using E = TInputEvent;

// Records each cursor visibility change and each MoveCursor call, so a test can check what TInput
// asked of the window.
class TFakeWindow final : public TInputWindow {
public:
  int32_t ClientWidth() const override { return 640; }
  int32_t ClientHeight() const override { return 480; }
  void SetCursorShown(bool shown) override { cursorShown = shown; }
  void MoveCursor(int32_t x, int32_t y) override { moves.push_back({x, y}); }

  bool cursorShown = true;
  std::vector<TPointerPos> moves;
};

// Installs the clock as the global time source and removes it on destruction, so no later code
// reads a clock that has been destroyed.
struct TClockInstall {
  explicit TClockInstall(TTestClock& clock) { SetClockSource(&clock); }
  ~TClockInstall() { SetClockSource(nullptr); }
};

// A TInput on a fake window and its own queue, driven by a timeline: each Frame
// pushes its events, sets the clock (ms after the start) and updates.
class TInputRig {
public:
  explicit TInputRig(uint64_t startMs = 1000) : clock_(startMs), start_(startMs) {}

  void Frame(uint64_t atMs, std::initializer_list<E> events = {}) {
    // The events are queued before the clock moves, so Update handles them at the new time.
    queue.Push(std::span<const E>(events.begin(), events.size()));
    clock_.Set(start_ + atMs);
    input.Update();
  }
  // Runs the first frame after the lock that follows creation.
  TInputRig& Unlocked(std::initializer_list<E> events = {}) {
    // The first test shows that reads resume at 300 ms, the end of the lock.
    Frame(TInput::ResetLockMs, events);
    return *this;
  }

private:
  // Declaration order matters: the clock is built and installed before the input, and the input is
  // built after the window and queue it refers to. In reverse order of destruction, the input goes
  // before the clock is uninstalled.
  TTestClock clock_;
  TClockInstall install_{clock_};
  uint64_t start_;

public:
  TFakeWindow window;
  TInputEventQueue queue;
  TInput input{window, queue};
};

constexpr int32_t A = 'A';

TEST(InputState, NothingIsReadWithinTheLockAfterReset) {
  TInputRig rig;
  // These events arrive while the lock is on, so none of them is visible yet.
  rig.Frame(16, {E::KeyDown(A), E::ButtonDown(vk::LButton), E::Motion(10, 20)});
  rig.Frame(100, {E::KeyDown('B'), E::KeyUp('B')});
  for (uint64_t at : {200, 299}) {
    rig.Frame(at);
    for (int32_t code : {A, A | InputDown, vk::LButton | InputDown, 'B' | InputClicked})
      EXPECT_FALSE(rig.input.IsInput(code)) << "code " << code << " at " << at;
    // -100000 is the pointer position reported before any motion has been read.
    EXPECT_EQ(rig.input.MouseX(), -100000);
  }
  rig.Frame(300);
  EXPECT_TRUE(rig.input.IsInput(A)) << "a key held through the lock is pressed once it ends";
  EXPECT_TRUE(rig.input.IsInput(vk::LButton));
  EXPECT_FALSE(rig.input.IsInput('B' | InputClicked)) << "a tap within the lock is lost";
  EXPECT_EQ(rig.input.MouseX(), 10);
  EXPECT_EQ(rig.input.MouseY(), 20);

  // Reset starts a new lock: at 316 ms nothing reads as down, but A, which was never released, is
  // pressed again once the lock ends.
  rig.input.Reset();
  rig.Frame(316);
  EXPECT_FALSE(rig.input.IsInput(A | InputDown));
  rig.Frame(600);
  EXPECT_TRUE(rig.input.IsInput(A));
}

TEST(InputState, RegainedFocusLocksInputAgain) {
  TInputRig rig;
  rig.Unlocked({E::KeyDown(A)});
  rig.Frame(316, {E::FocusLost()});
  EXPECT_FALSE(rig.input.IsInput(A | InputDown)) << "the keyboard is not read without the focus";
  // Regaining the focus starts a new lock, so reads resume 300 ms later, at 1300 ms.
  rig.Frame(1000, {E::FocusGained()});
  EXPECT_FALSE(rig.input.IsInput(A | InputDown));
  rig.Frame(1299);
  EXPECT_FALSE(rig.input.IsInput(A | InputDown));
  rig.Frame(1300);
  EXPECT_TRUE(rig.input.IsInput(A));
}

TEST(InputState, HeldKeyRepeatsAfter750Ms) {
  TInputRig rig;
  rig.Unlocked();
  const uint64_t press = 320;
  rig.Frame(press, {E::KeyDown(A)});
  // Steps through 800 ms in 10 ms frames: Pressed holds only on the frame of the press, and
  // Repeating holds from RepeatDelayMs after it.
  for (uint64_t at = press; at <= press + 800; at += 10) {
    if (at != press)
      rig.Frame(at);
    const bool first = at == press;
    const bool repeating = at >= press + TInput::RepeatDelayMs;
    SCOPED_TRACE(at - press);
    EXPECT_EQ(rig.input.IsInput(A | InputPressed), first);
    EXPECT_EQ(rig.input.IsInput(A | InputRepeating), repeating);
    EXPECT_EQ(rig.input.IsInput(A | InputPressedOrRepeating), first || repeating);
    EXPECT_TRUE(rig.input.IsInput(A | InputDown));
    EXPECT_FALSE(rig.input.IsInput(A | InputClicked));
  }
  // The release reads as a click and ends the repeat.
  rig.Frame(press + 810, {E::KeyUp(A)});
  EXPECT_TRUE(rig.input.IsInput(A | InputClicked));
  EXPECT_FALSE(rig.input.IsInput(A | InputRepeating));
}

TEST(InputState, TimesDoNotWrapAfter31Bits) {
  // The clock starts 1000 ms before 2^31, so the press comes before that boundary and the 750 ms
  // repeat comes after it. The repeat appearing at exactly 750 ms shows the times are not cut to
  // 31 bits.
  const uint64_t wrap = uint64_t{1} << 31;
  TInputRig rig(wrap - 1000);
  rig.Unlocked();
  rig.Frame(900, {E::KeyDown(A)}); // 100 ms before the 31-bit wrap
  rig.Frame(1640);
  EXPECT_FALSE(rig.input.IsInput(A | InputRepeating));
  rig.Frame(1650);
  EXPECT_TRUE(rig.input.IsInput(A | InputRepeating));
  EXPECT_TRUE(rig.input.IsInput(A | InputDown));
}

TEST(InputState, ModifiersMustMatchExactly) {
  const struct {
    std::vector<int> held;
    int32_t code;
    bool matches;
  } cases[] = {
      {{}, A, true},
      {{vk::LShift}, A, false},
      {{vk::LShift}, InputShift | A, true},
      {{vk::LShift, vk::LCtrl}, InputShift | A, false},
      {{vk::RShift, vk::LCtrl}, InputShift | InputCtrl | A, true},
      {{vk::LAlt}, InputAlt | A, true},
      {{vk::LAlt}, InputCtrl | A, false},
      {{}, InputShift | A, false},
      {{}, 0x8000 | A, false},
      {{vk::LShift, vk::LCtrl}, InputDown | vk::Shift, true},
      {{vk::LShift, vk::LAlt}, InputDown | vk::LShift, true},
      {{vk::RCtrl}, InputDown | vk::Ctrl, true},
      {{vk::LShift}, InputDown | vk::Ctrl, false},
  };
  // Each case gets a fresh rig. The held modifiers are queued directly, so they arrive in the same
  // frame as A. A bare code matches only when no modifier is held. The last four cases show that a
  // down query on a generic or sided modifier holds while a matching key is down, whatever other
  // modifiers are held.
  for (const auto& c : cases) {
    TInputRig rig;
    rig.Unlocked();
    for (int key : c.held)
      rig.queue.Push(E::KeyDown(key));
    rig.Frame(316, {E::KeyDown(A)});
    EXPECT_EQ(rig.input.IsInput(c.code), c.matches) << "code " << std::hex << c.code;
  }
}

TEST(InputState, ClickNeedsReleaseWithin16PixelsOfPress) {
  const struct {
    int button;
    int32_t releaseX, releaseY;
    bool clicked;
  } cases[] = {
      {vk::LButton, 100, 100, true},  {vk::LButton, 115, 85, true},
      {vk::LButton, 116, 100, false}, {vk::LButton, 100, 84, false},
      {vk::RButton, 84, 100, false},  {vk::MButton, 85, 115, true},
  };
  // The press is at 100,100. A release 15 pixels away on each axis still clicks, but 16 pixels
  // away on either axis does not.
  for (const auto& c : cases) {
    TInputRig rig;
    rig.Unlocked({E::Motion(100, 100)});
    rig.Frame(316, {E::ButtonDown(c.button)});
    EXPECT_EQ(rig.input.PressX(), 100);
    EXPECT_EQ(rig.input.PressCount(), 1);
    // The motion comes before the release in the same frame, so the release is measured at the
    // moved position.
    rig.Frame(332, {E::Motion(c.releaseX, c.releaseY), E::ButtonUp(c.button)});
    EXPECT_EQ(rig.input.IsInput(c.button | InputClicked), c.clicked)
        << c.button << " released at " << c.releaseX << "," << c.releaseY;
  }
}

TEST(InputState, WheelSetsItsKeyForOneFrame) {
  TInputRig rig;
  // A wheel event sets its key only for the frame it arrives in; on the next frame the key reads
  // as clicked and the delta returns to 0.
  rig.Unlocked({E::Wheel(120)});
  EXPECT_TRUE(rig.input.IsInput(KeyWheelUp));
  EXPECT_FALSE(rig.input.IsInput(KeyWheelDown | InputDown));
  EXPECT_EQ(rig.input.WheelDelta(), 120);

  rig.Frame(316);
  EXPECT_FALSE(rig.input.IsInput(KeyWheelUp | InputDown));
  EXPECT_TRUE(rig.input.IsInput(KeyWheelUp | InputClicked));
  EXPECT_EQ(rig.input.WheelDelta(), 0);

  rig.Frame(332, {E::Wheel(120), E::Wheel(-240)});
  EXPECT_TRUE(rig.input.IsInput(KeyWheelDown)) << "the last wheel event of a frame wins";
  EXPECT_FALSE(rig.input.IsInput(KeyWheelUp));
  EXPECT_EQ(rig.input.WheelDelta(), -240);

  // The wheel event arrives while the window has no focus and is dropped. 700 ms is past the lock
  // that starts when the focus returns at 348 ms.
  rig.Frame(348, {E::FocusLost(), E::Wheel(120), E::FocusGained()});
  rig.Frame(700);
  EXPECT_FALSE(rig.input.IsInput(KeyWheelUp)) << "wheel events without the focus are dropped";
}

TEST(InputState, CodesOutsideTheTableOrQueriesAreFalse) {
  TInputRig rig;
  rig.Unlocked({E::KeyDown(A)});
  // Codes past the key table and unknown query bits read false, even though A is really down.
  for (int32_t code : {InputDown | 272, InputDown | 0xFFF, 272, 0x50000 | A, 0xF0000 | A})
    EXPECT_FALSE(rig.input.IsInput(code)) << std::hex << code;
  EXPECT_TRUE(rig.input.IsInput(A | InputDown));
}

TEST(InputState, InputListNamesTheKeysOfTheFrame) {
  const struct {
    const char* name;
    std::vector<E> events;
    int32_t query;
    std::vector<std::string> list;
  } cases[] = {
      {"two keys pressed", {E::KeyDown(A), E::KeyDown('B')}, InputPressed, {"65", "66"}},
      {"down query", {E::KeyDown(A)}, InputDown, {"262209"}},
      {"unknown query", {E::KeyDown(A)}, 0x50000, {}},
      {"generic Shift alone", {E::KeyDown(vk::Shift)}, InputPressed, {"16"}},
      {"generic Ctrl and Alt", {E::KeyDown(vk::Ctrl), E::KeyDown(vk::Alt)}, InputPressed, {"18", "17"}},
      {"left Shift carries the Shift bit", {E::KeyDown(vk::LShift)}, InputPressed, {"16544"}},
      {"a key under Shift is not bare", {E::KeyDown(vk::Shift), E::KeyDown(A)}, InputPressed, {"16"}},
  };
  // Each case uses a fresh rig, so no key is left over from an earlier case. Entries are decimal
  // codes; for a down query an entry includes the InputDown bit, so A gives 262209.
  for (const auto& c : cases) {
    TInputRig rig;
    rig.Unlocked();
    rig.queue.Push(c.events);
    rig.Frame(316);
    EXPECT_EQ(rig.input.GetInputList(c.query), c.list) << c.name;
  }
}

TEST(InputState, EmulatedInputReleasesItsModifiers) {
  TInputRig rig;
  rig.Unlocked();
  // The emulated Ctrl+A shows on the next frame, and one frame later Ctrl is released while A
  // stays down.
  rig.input.EmulateInput(InputCtrl | A);
  rig.Frame(316);
  EXPECT_TRUE(rig.input.IsInput(InputCtrl | A));
  rig.Frame(332);
  EXPECT_EQ(rig.input.Modifiers() & ModCtrl, 0u) << "Ctrl must not stay held";
  EXPECT_TRUE(rig.input.IsInput(A | InputDown));

  rig.input.EmulateInput(InputShift | InputClicked | A);
  rig.Frame(348);
  EXPECT_TRUE(rig.input.IsInput(InputShift | InputClicked | A));
  rig.Frame(364);
  EXPECT_EQ(rig.input.Modifiers(), 0u);

  // A pressed-or-repeating emulation presses B on one frame and releases it on the next, which
  // then reads as a click.
  rig.input.EmulateInput(InputPressedOrRepeating | 'B');
  rig.Frame(380);
  EXPECT_TRUE(rig.input.IsInput('B'));
  rig.Frame(396);
  EXPECT_TRUE(rig.input.IsInput('B' | InputClicked));

  // An emulated wheel step gives a delta of -1 rather than a full notch.
  rig.input.EmulateInput(InputAlt | KeyWheelDown);
  rig.Frame(412);
  EXPECT_TRUE(rig.input.IsInput(InputAlt | KeyWheelDown));
  EXPECT_EQ(rig.input.WheelDelta(), -1);

  rig.input.EmulateInput(0x70000 | 'C');
  rig.Frame(428);
  EXPECT_FALSE(rig.input.IsInput('C')) << "an unknown query sends nothing";
}

TEST(InputState, CursorHidesAfterTheDelayWithoutMotion) {
  TInputRig rig;
  // The hide time is set before the first motion at 300 ms, so the cursor hides at 1300 ms, 1000
  // ms after that motion. Each later motion restarts the count, losing the focus shows the cursor,
  // and setting 0 shows it without waiting for a frame.
  rig.input.SetCursorHideTime(1000);
  rig.Unlocked({E::Motion(50, 50)});
  rig.Frame(1299);
  EXPECT_TRUE(rig.window.cursorShown);
  rig.Frame(1300);
  EXPECT_FALSE(rig.window.cursorShown);
  rig.Frame(1316, {E::Motion(51, 50)});
  EXPECT_TRUE(rig.window.cursorShown);
  rig.Frame(2316);
  EXPECT_FALSE(rig.window.cursorShown);
  rig.Frame(2332, {E::FocusLost()});
  EXPECT_TRUE(rig.window.cursorShown) << "an inactive window shows the cursor";
  rig.Frame(2348, {E::FocusGained()});
  EXPECT_FALSE(rig.window.cursorShown) << "the pointer has not moved for longer than the delay";
  rig.input.SetCursorHideTime(0);
  EXPECT_TRUE(rig.window.cursorShown) << "turning auto-hide off shows the cursor at once";
}

TEST(InputState, PointerOutsideTheWindowIsClampedAndKeepsTheCursor) {
  TInputRig rig;
  rig.input.SetCursorHideTime(500);
  // Positions are clamped to 0..639 and 0..479. While the pointer is outside the window the cursor
  // stays shown, however long it stays there.
  rig.Unlocked({E::Motion(-40, 900)});
  EXPECT_EQ(rig.input.MouseX(), 0);
  EXPECT_EQ(rig.input.MouseY(), 479);
  for (uint64_t at = 316; at <= 2000; at += 16)
    rig.Frame(at);
  EXPECT_TRUE(rig.window.cursorShown);
}

TEST(InputState, SetMousePosMovesThePointerForTheNextFrame) {
  TInputRig rig;
  rig.Unlocked();
  // The window cursor moves at once, but MouseX and MouseY change only on the next Update.
  rig.input.SetMousePos(20, 30);
  ASSERT_EQ(rig.window.moves.size(), 1u);
  EXPECT_EQ(rig.window.moves[0].x, 20);
  EXPECT_EQ(rig.window.moves[0].y, 30);
  rig.Frame(316);
  EXPECT_EQ(rig.input.MouseX(), 20);
  EXPECT_EQ(rig.input.MouseY(), 30);
}

TEST(InputState, PointerShiftMovesFromThePointerAndStaysInTheWindow) {
  TInputRig rig;
  rig.Unlocked({E::Motion(100, 200)});
  // Shifts add to the pointer (100 + 6 + 6 = 112, 200 - 4 = 196), and each shift moves the window
  // cursor. A shift past the edge is clamped to 639,0.
  rig.Frame(316, {E::PointerShift(6, -4), E::PointerShift(6, 0)});
  EXPECT_EQ(rig.input.MouseX(), 112);
  EXPECT_EQ(rig.input.MouseY(), 196);
  ASSERT_EQ(rig.window.moves.size(), 2u);
  EXPECT_EQ(rig.window.moves[1].x, 112);
  EXPECT_EQ(rig.window.moves[1].y, 196);
  rig.Frame(332, {E::PointerShift(1000, -1000)});
  EXPECT_EQ(rig.input.MouseX(), 639);
  EXPECT_EQ(rig.input.MouseY(), 0);
}

} // namespace
} // namespace vel
