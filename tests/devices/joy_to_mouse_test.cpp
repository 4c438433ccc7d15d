/*
 * Tests TJoyToMouse, which reads pads through a TKSIXEX7 and queues input events. Stick axes
 * become pointer shifts scaled by Speed and by the time between cycles. Edges of pad buttons
 * become key, mouse-button or wheel events, chosen by the Buttons table. LoadConfig reads that
 * table, the speed and the dead zone from a settings file. Start and Stop run the cycle on a
 * thread. Each rig uses two virtual pads whose readings are combined.
 */
#include "devices/joy_to_mouse.h"
#include "support/folder_guards.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

namespace vel {
namespace {

using E = TInputEvent;

// Two virtual pads read by the component and turned into events by one TJoyToMouse.
struct PadRig {
  PadRig() {
    ksix.Initialize();
    // A dead zone of 0 keeps full deflections exact, so the pixel counts below are whole numbers.
    ksix.SetDeadZone(0);
  }
  // Drains the queue after the cycle, so the result holds only that cycle's events.
  std::vector<E> CycleAt(uint64_t ms) {
    joy.Cycle(ms);
    return queue.TakeAll();
  }

  TVirtualJoysticks joysticks;
  std::shared_ptr<TVirtualJoysticks::Pad> first = joysticks.Attach("first");
  std::shared_ptr<TVirtualJoysticks::Pad> second = joysticks.Attach("second");
  TKSIXEX7 ksix{joysticks};
  TInputEventQueue queue;
  TJoyToMouse joy{&ksix, queue};
};

// Sum of the pointer shifts of a series of cycles `stepMs` apart.
TPointerPos Travel(PadRig& rig, uint64_t startMs, uint64_t stepMs, int cycles) {
  // Adds up the PointerShift events of cycles at startMs + step, startMs + 2 * step and so on;
  // other events are ignored.
  TPointerPos sum;
  for (int i = 1; i <= cycles; ++i)
    for (const E& e : rig.CycleAt(startMs + i * stepMs))
      if (e.kind == TInputEventKind::PointerShift) {
        sum.x += e.x;
        sum.y += e.y;
      }
  return sum;
}

TEST(JoyToMouse, FullStickAtSpeed400MovesSixPixelsEvery15Ms) {
  PadRig rig;
  rig.first->reading.axes[0] = 32767;
  // The first cycle sets the time base. 15 ms later, a full stick at 400 px/s moves 400 * 15 /
  // 1000 = 6 pixels.
  rig.CycleAt(5000);
  EXPECT_EQ(rig.CycleAt(5015), (std::vector<E>{E::PointerShift(6, 0)}));
  rig.second->reading.axes[1] = -32768;
  // The second pad's y axis joins the first pad's x axis in the same shift.
  EXPECT_EQ(rig.CycleAt(5030), (std::vector<E>{E::PointerShift(6, -6)}));
}

TEST(JoyToMouse, SubPixelMotionCarriesToLaterCycles) {
  const struct {
    int32_t speed;
    int32_t axis;
    uint64_t stepMs;
    int cycles;
    int32_t travelled;
  } cases[] = {
      {400, 32767, 16, 125, 2000 * 400 / 1000},   // 16 ms cycles still reach 400 px/s
      {50, 32767, 15, 200, 3000 * 50 / 1000},     // slower than one pixel a cycle
      {400, -32768, 16, 125, -2000 * 400 / 1000}, // and to the left
  };
  for (const auto& c : cases) {
    PadRig rig;
    rig.joy.Speed = c.speed;
    rig.first->reading.axes[0] = c.axis;
    rig.CycleAt(10000);
    EXPECT_EQ(Travel(rig, 10000, c.stepMs, c.cycles).x, c.travelled) << c.speed << " " << c.stepMs;
  }
}

TEST(JoyToMouse, ALongPauseMovesAtMostOneSecondsWorth) {
  PadRig rig;
  rig.first->reading.axes[0] = 32767;
  rig.CycleAt(1000);
  // A 60-second gap is capped at one second of travel: 400 pixels at speed 400.
  EXPECT_EQ(rig.CycleAt(61000), (std::vector<E>{E::PointerShift(400, 0)}));
}

TEST(JoyToMouse, ButtonEdgesSendTheirActionsInOrder) {
  const struct {
    int32_t value;
    std::vector<E> press, release;
  } cases[] = {
      {0x41 + PadShift, {E::KeyDown(vk::Shift), E::KeyDown(0x41)}, {E::KeyUp(0x41), E::KeyUp(vk::Shift)}},
      {0x0D + PadCtrl + PadAlt + PadShift,
       {E::KeyDown(vk::Ctrl), E::KeyDown(vk::Alt), E::KeyDown(vk::Shift), E::KeyDown(0x0D)},
       {E::KeyUp(0x0D), E::KeyUp(vk::Shift), E::KeyUp(vk::Alt), E::KeyUp(vk::Ctrl)}},
      {0x20, {E::KeyDown(0x20)}, {E::KeyUp(0x20)}},
      {PadShift, {}, {}}, // no key code: nothing, not a bare Shift
      {0, {}, {}},
      {PadLeftButton, {E::ButtonDown(vk::LButton)}, {E::ButtonUp(vk::LButton)}},
      {PadRightButton, {E::ButtonDown(vk::RButton)}, {E::ButtonUp(vk::RButton)}},
      {PadMiddleButton, {E::ButtonDown(vk::MButton)}, {E::ButtonUp(vk::MButton)}},
      {-4, {}, {}},
      {-5, {}, {}},
      {PadWheelUp, {E::Wheel(1)}, {}},
      {PadWheelDown, {E::Wheel(-1)}, {}},
      {-8, {}, {}},
  };
  for (const auto& c : cases) {
    PadRig rig;
    // Table entry 9 is driven by button 9 of the second pad, where 128 reads as pressed. The
    // unchanged cycle at 130 must send nothing, because only edges produce events.
    rig.joy.Buttons[9] = c.value;
    rig.CycleAt(100);
    rig.second->reading.buttons[9] = 128;
    EXPECT_EQ(rig.CycleAt(115), c.press) << c.value;
    EXPECT_EQ(rig.CycleAt(130), std::vector<E>{}) << c.value;
    rig.second->reading.buttons[9] = 0;
    EXPECT_EQ(rig.CycleAt(145), c.release) << c.value;
  }
}

// Without the file, or with one larger than a settings file can be (read not at all).
TEST(JoyToMouse, WithoutAReadableFileButtonsSendNothing) {
  for (const bool oversized : {false, true}) {
    SCOPED_TRACE(oversized);
    test::TTempDir dir;
    if (oversized) {
      // A valid file is written first and then grown to 2^40 bytes, so only its size should make
      // LoadConfig refuse it.
      const auto path = dir.Write("GameData/System/config_pad.txt", "Button1=-1\r\nSpeed=800\r\n");
      std::filesystem::resize_file(path, uintmax_t{1} << 40);
    }
    test::TInFolder in(dir.Path());
    PadRig rig;
    // The path uses backslashes and is relative to the folder the guard switched to.
    EXPECT_FALSE(rig.joy.LoadConfig("GameData\\System\\config_pad.txt"));
    for (auto& b : rig.first->reading.buttons) b = 128;
    rig.CycleAt(100);
    EXPECT_EQ(rig.CycleAt(115), std::vector<E>{});
    // After a failed load every button sends nothing and the speed keeps its default of 400.
    EXPECT_EQ(rig.joy.Speed, 400);
  }
}

TEST(JoyToMouse, LoadConfigReadsButtonsSpeedAndDeadZone) {
  const struct {
    const char* text;
    int32_t button1, button2, speed, deadZone;
  } cases[] = {
      {"Button1=-1\r\nButton2=1089\r\nSpeed=800\r\nDeadZone=20\r\n", -1, 1089, 800, 20},
      {"Button2=x\r\n", 0, 0, 400, 10},
      {"Speed=0\r\nDeadZone=-3\r\n", 0, 0, 1, 0},
      {"Speed=99999\r\nDeadZone=250\r\n", 0, 0, 10000, 100},
  };
  for (const auto& c : cases) {
    test::TTempDir dir;
    // The file is written in other letter case than the path given to LoadConfig, which still
    // finds it.
    dir.Write("gamedata/system/CONFIG_PAD.TXT", c.text);
    test::TInFolder in(dir.Path());
    PadRig rig;
    // Table entries the file does not set go back to 0 after a load, as the check on entry 15
    // shows.
    rig.joy.Buttons.fill(7);
    ASSERT_TRUE(rig.joy.LoadConfig("GameData\\System\\config_pad.txt"));
    EXPECT_EQ(rig.joy.Buttons[0], c.button1) << c.text;
    EXPECT_EQ(rig.joy.Buttons[1], c.button2);
    EXPECT_EQ(rig.joy.Buttons[15], 0);
    EXPECT_EQ(rig.joy.Speed, c.speed);
    EXPECT_EQ(rig.ksix.DeadZone(), c.deadZone);
  }
}

TEST(JoyToMouse, TheThreadQueuesPadInputAndStopsPromptly) {
  PadRig rig;
  rig.joy.Buttons[0] = PadLeftButton;
  rig.first->reading.buttons[0] = 128;
  rig.joy.Start();
  std::vector<E> seen;
  // Waits up to 2 seconds (400 x 5 ms) for the thread's first events.
  for (int i = 0; i < 400 && seen.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    seen = rig.queue.TakeAll();
  }
  const auto before = std::chrono::steady_clock::now();
  rig.joy.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
  EXPECT_EQ(seen, std::vector<E>{E::ButtonDown(vk::LButton)});
}

// Pads whose driver fails on every read.
class TFailingPads final : public TJoysticks {
public:
  class TPad final : public TJoystickDevice {
  public:
    explicit TPad(std::atomic<int>& reads) : reads_(reads) {}
    const std::string& ProductName() const override { return name_; }
    int32_t Instance() const override { return 1; }
    bool CanRumble() const override { return false; }
    // Counts the read, then throws on every call.
    bool Read(TJoystickReading&) override {
      ++reads_;
      throw std::runtime_error("the pad's driver failed");
    }

  private:
    std::atomic<int>& reads_;
    std::string name_ = "failing";
  };
  bool Start(std::string&) override { return true; }
  int32_t Count() override { return 1; }
  std::unique_ptr<TJoystickDevice> Open(int32_t) override { return std::make_unique<TPad>(reads); }
  std::atomic<int> reads{0};
};

TEST(JoyToMouse, APadThatFailsEndsTheThreadWithOneLineNotTheProgram) {
  TFailingPads pads;
  TKSIXEX7 ksix{pads};
  ASSERT_TRUE(ksix.Initialize());
  TInputEventQueue queue;
  TJoyToMouse joy{&ksix, queue};
  testing::internal::CaptureStderr();
  joy.Start();
  for (int i = 0; i < 400 && pads.reads.load() == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  joy.Stop();
  const std::string said = testing::internal::GetCapturedStderr();
  // The failure must end the thread after one read and print one line to stderr instead of ending
  // the process.
  EXPECT_EQ(pads.reads.load(), 1) << "the thread read on after the failure";
  EXPECT_EQ(said, "vel: the gamepad stopped: the pad's driver failed\n");
}

} // namespace
} // namespace vel
