/*
 * Tests the joystick component on an in-memory set of virtual joysticks, then end to end on SDL
 * virtual joysticks: dead zone scaling, merging several pads into one state, device numbers and
 * their limits, rumble-capable pads listed first, the 16-pad cap and a failed start. Device
 * numbers begin at 2, so the first pad is device 2 while 0, 1 and negative numbers read nothing.
 */
#include "devices/ksix7.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <array>

namespace vel {
namespace {

struct Pads {
  TVirtualJoysticks joysticks;
  TKSIXEX7 ksix{joysticks};
};

TEST(KSIXEX7, DeadZoneMapsTheBandToZeroAndStretchesTheRest) {
  struct Case {
    int32_t deadZone, raw, read;
  };
  // The dead zone behaves as a percentage of full scale: 64 puts the band edge near 20970, so
  // 20970 and -20971 read 0 while full scale reads 32769 and -32769, past the raw range. 100 or
  // more zeroes everything, -5 and 0 pass values unchanged, and 10 zeroes 3276.
  const Case cases[] = {
      {64, 20000, 0},      {64, 20970, 0},       {64, 32767, 32769},  {64, -32768, -32769},
      {64, -20971, 0},     {64, -20972, -2},{0, 12345, 12345},    {0, -32768, -32768}, {100, 32767, 0},
      {250, 32767, 0},     {-5, 1000, 1000},     {10, 3276, 0},       {10, 32767, 32767},
  };
  for (const Case& c : cases) {
    Pads p;
    auto pad = p.joysticks.Attach("pad");
    ASSERT_TRUE(p.ksix.Initialize());
    p.ksix.SetDeadZone(c.deadZone);
    // Every axis gets the same raw value, so X, Rz and the second slider all show the same
    // mapping.
    pad->reading.axes = {c.raw, c.raw, c.raw, c.raw, c.raw, c.raw, c.raw, c.raw};
    ASSERT_TRUE(p.ksix.ReadDevice(2, false));
    TKSIXJoyState s;
    p.ksix.GetJoyState(s);
    EXPECT_EQ(s.lX, c.read) << c.deadZone << " " << c.raw;
    EXPECT_EQ(s.lRz, c.read);
    EXPECT_EQ(s.rglSlider[1], c.read);
  }
}

TEST(KSIXEX7, TwoPadsCombineButtonsStrongerAxesAndTheFirstHatThatIsNotCentred) {
  Pads p;
  auto a = p.joysticks.Attach("a");
  auto b = p.joysticks.Attach("b");
  ASSERT_TRUE(p.ksix.Initialize());
  p.ksix.SetDeadZone(0);
  a->reading.axes[0] = 100;
  b->reading.axes[0] = -100;
  a->reading.axes[1] = -30000;
  b->reading.axes[1] = 200;
  a->reading.buttons[0] = 128;
  b->reading.buttons[5] = 128;
  b->reading.hats[0] = 9000;
  const std::array<int32_t, 2> devices{2, 3};
  ASSERT_TRUE(p.ksix.ReadDevices(devices));
  TKSIXJoyState s;
  p.ksix.GetJoyState(s);
  // Each axis takes the reading of larger magnitude: of 100 and -100 the first pad's is kept, and
  // -30000 beats 200.
  EXPECT_EQ(s.lX, 100);
  EXPECT_EQ(s.lY, -30000);
  EXPECT_EQ(s.rgdwPOV[0], 9000);
  // A hat reads -1 when no pad has it off centre; the first hat comes from b, the only pad setting
  // it.
  EXPECT_EQ(s.rgdwPOV[1], -1);
  EXPECT_TRUE(p.ksix.IsButtonPressed(0));
  EXPECT_TRUE(p.ksix.IsButtonPressed(5));
  EXPECT_FALSE(p.ksix.IsButtonPressed(1));

  // Once pad a's hat reads 0 it is off centre and, being read first, wins over b's 9000.
  a->reading.hats[0] = 0;
  ASSERT_TRUE(p.ksix.ReadDevices(devices));
  p.ksix.GetJoyState(s);
  EXPECT_EQ(s.rgdwPOV[0], 0);
}

TEST(KSIXEX7, MissingAndLostDevicesAnswerFalse) {
  Pads p;
  auto a = p.joysticks.Attach("a");
  a->reading.buttons[2] = 128;
  ASSERT_TRUE(p.ksix.Initialize());
  EXPECT_FALSE(p.ksix.ReadDevice(3, false));
  // Valid numbers run from 2 to 1 + MaxJoysticks, and device 3 has no pad attached.
  EXPECT_FALSE(p.ksix.ReadDevice(2 + TKSIXEX7::MaxJoysticks, false));
  EXPECT_FALSE(p.ksix.ReadDevice(0, false));
  EXPECT_FALSE(p.ksix.ReadDevice(1, false));
  EXPECT_FALSE(p.ksix.ReadDevice(-1, false));
  const std::array<int32_t, 2> devices{2, 3};
  // ReadDevices succeeds while at least one listed device can be read, here only device 2.
  EXPECT_TRUE(p.ksix.ReadDevices(devices));
  EXPECT_TRUE(p.ksix.IsButtonPressed(2));

  a->attached = false;
  EXPECT_FALSE(p.ksix.ReadDevices(devices));
  // A failed read also clears the buttons held from the last one.
  EXPECT_FALSE(p.ksix.IsButtonPressed(2));
}

TEST(KSIXEX7, RumbleCapablePadsComeFirstAndEachDeviceOnce) {
  Pads p;
  auto plain = p.joysticks.Attach("plain");
  auto rumble = p.joysticks.Attach("rumble", true);
  auto twin = p.joysticks.Attach("plain");
  // ListAgain makes the rumble pad appear twice in enumeration; the component keeps it once and
  // puts rumble-capable pads first, so the second plain pad becomes device 4.
  p.joysticks.ListAgain(rumble);
  ASSERT_TRUE(p.ksix.Initialize());
  EXPECT_EQ(p.ksix.ProductNames(), (std::vector<std::string>{"rumble", "plain", "plain"}));
  twin->reading.buttons[7] = 128;
  EXPECT_TRUE(p.ksix.ReadDevice(4, false));
  EXPECT_TRUE(p.ksix.IsButtonPressed(7));
}

TEST(KSIXEX7, AtMostSixteenPads) {
  Pads p;
  for (int i = 0; i < 20; ++i) p.joysticks.Attach("pad");
  ASSERT_TRUE(p.ksix.Initialize());
  // Of 20 pads only 16 are kept, numbered 2 to 17.
  EXPECT_EQ(p.ksix.JoystickCount(), 16);
  EXPECT_TRUE(p.ksix.ReadDevice(17, false));
  EXPECT_FALSE(p.ksix.ReadDevice(18, false));
}

TEST(KSIXEX7, AFailedSubsystemLeavesNoPadsAndTheGameGoesOn) {
  Pads p;
  p.joysticks.Attach("pad");
  // The joystick start fails, so Initialize returns false and no pad is listed, though one is
  // attached.
  p.joysticks.FailStart("no joystick support");
  EXPECT_FALSE(p.ksix.Initialize());
  EXPECT_EQ(p.ksix.JoystickCount(), 0);
  EXPECT_FALSE(p.ksix.ReadDevice(2, false));
}

// SDL's virtual joysticks need no display: the raw joystick path end to end.
class KSIXEX7Sdl : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_JOYSTICK), 0) << SDL_GetError(); }
  void TearDown() override {
    for (SDL_Joystick* j : handles_) SDL_JoystickClose(j);
    // Detaches from the highest index down, so each removal leaves the indices still to visit in
    // place.
    for (int i = SDL_NumJoysticks() - 1; i >= 0; --i)
      if (SDL_JoystickIsVirtual(i)) SDL_JoystickDetachVirtual(i);
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
  }
  SDL_Joystick* AttachPad(const char* name, bool rumble) {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = 6;
    desc.nbuttons = 16;
    desc.nhats = 1;
    desc.name = name;
    // Supplying a Rumble callback makes this pad rumble-capable, so it is listed ahead of the
    // plain pad attached before it.
    if (rumble) desc.Rumble = [](void*, Uint16, Uint16) { return 0; };
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    EXPECT_GE(index, 0) << SDL_GetError();
    SDL_Joystick* j = SDL_JoystickOpen(index);
    handles_.push_back(j);
    return j;
  }
  std::vector<SDL_Joystick*> handles_;
};

TEST_F(KSIXEX7Sdl, ReadsVirtualPadsInOrderWithDeadZoneHatsAndButtons) {
  SDL_Joystick* plain = AttachPad("plain pad", false);
  SDL_Joystick* rumble = AttachPad("rumble pad", true);
  auto joysticks = MakeSdlJoysticks();
  TKSIXEX7 ksix(*joysticks);
  ASSERT_TRUE(ksix.Initialize());
  ASSERT_EQ(ksix.ProductNames(), (std::vector<std::string>{"rumble pad", "plain pad"}));
  ksix.SetDeadZone(64);

  SDL_JoystickSetVirtualAxis(rumble, 0, 32767);
  SDL_JoystickSetVirtualAxis(rumble, 1, 20000);
  SDL_JoystickSetVirtualButton(rumble, 3, SDL_PRESSED);
  SDL_JoystickSetVirtualHat(plain, 0, SDL_HAT_LEFTDOWN);
  SDL_JoystickSetVirtualButton(plain, 15, SDL_PRESSED);
  const std::array<int32_t, 3> devices{2, 3, 4};
  ASSERT_TRUE(ksix.ReadDevices(devices));
  TKSIXJoyState s;
  ksix.GetJoyState(s);
  // With dead zone 64, 32767 reads 32769 and 20000 falls inside the band; SDL_HAT_LEFTDOWN reads
  // as 22500.
  EXPECT_EQ(s.lX, 32769);
  EXPECT_EQ(s.lY, 0);
  EXPECT_EQ(s.rgdwPOV[0], 22500);
  EXPECT_TRUE(ksix.IsButtonPressed(3));
  EXPECT_TRUE(ksix.IsButtonPressed(15));
  EXPECT_FALSE(ksix.IsButtonPressed(0));
}

} // namespace
} // namespace vel
