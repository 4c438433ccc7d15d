/*
 * Tests that SDL key codes map to the engine's virtual-key numbers, and that SDL events become
 * TInputEvent values, or nothing when an event has no counterpart. Small builders fill only the
 * SDL_Event fields that translation reads and zero the rest, so each table row gives one input and
 * its expected result. The last test feeds translated events into TInputEventState to check that a
 * left-shift press also counts as the side-neutral shift key.
 */
#include "platform/sdl_keymap.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace vel {
namespace {

using E = TInputEvent;

// Letters and digits map to their uppercase ASCII codes, keypad enter shares Return with the main
// enter key, and std::nullopt marks a key that has no virtual key.
TEST(SdlKeymap, MapsKeysToVirtualKeys) {
  const struct {
    SDL_Keycode sdl;
    std::optional<int> key;
  } cases[] = {
      {SDLK_a, 0x41},          {SDLK_z, 0x5A},           {SDLK_0, 0x30},
      {SDLK_9, 0x39},          {SDLK_KP_0, vk::Numpad0}, {SDLK_KP_1, 0x61},
      {SDLK_KP_9, 0x69},       {SDLK_F1, vk::F1},        {SDLK_F12, 0x7B},
      {SDLK_F13, 0x7C},        {SDLK_F24, 0x87},         {SDLK_RETURN, vk::Return},
      {SDLK_KP_ENTER, vk::Return}, {SDLK_ESCAPE, vk::Escape}, {SDLK_SPACE, vk::Space},
      {SDLK_LEFT, vk::Left},   {SDLK_DOWN, vk::Down},    {SDLK_LSHIFT, vk::LShift},
      {SDLK_RCTRL, vk::RCtrl}, {SDLK_RALT, vk::RAlt},    {SDLK_UNKNOWN, std::nullopt},
      {SDLK_MODE, std::nullopt},
  };
  // Streaming the SDL code names the failing row, since EXPECT_EQ alone would print only the two
  // optionals.
  for (const auto& c : cases)
    EXPECT_EQ(SdlKeyToVirtualKey(c.sdl), c.key) << "SDL key " << c.sdl;
}

// A nonzero repeat marks an SDL auto-repeat, which translation drops, as the "auto-repeat" row
// below expects.
SDL_Event Key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
  SDL_Event event{};
  event.type = type;
  event.key.keysym.sym = sym;
  event.key.repeat = repeat;
  return event;
}

SDL_Event Button(Uint32 type, Uint8 button) {
  SDL_Event event{};
  event.type = type;
  event.button.button = button;
  return event;
}

// The default direction is the normal one; the flipped direction reverses the sign of the
// translated step.
SDL_Event Wheel(Sint32 y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.y = y;
  event.wheel.direction = direction;
  return event;
}

SDL_Event Window(Uint8 what) {
  SDL_Event event{};
  event.type = SDL_WINDOWEVENT;
  event.window.event = what;
  return event;
}

SDL_Event Motion(Sint32 x, Sint32 y) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = x;
  event.motion.y = y;
  return event;
}

// Wheel steps scale by 120 per notch: Wheel(-2) gives -240 and a flipped Wheel(1) gives -120. A
// vertical step of 0, which is what a horizontal-only scroll leaves, yields no event.
TEST(SdlKeymap, TranslatesWindowEvents) {
  const struct {
    const char* name;
    SDL_Event sdl;
    std::optional<E> event;
  } cases[] = {
      {"key down", Key(SDL_KEYDOWN, SDLK_x), E::KeyDown('X')},
      {"key up", Key(SDL_KEYUP, SDLK_LALT), E::KeyUp(vk::LAlt)},
      {"auto-repeat", Key(SDL_KEYDOWN, SDLK_x, 1), std::nullopt},
      {"unmapped key", Key(SDL_KEYDOWN, SDLK_UNKNOWN), std::nullopt},
      {"left button", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), E::ButtonDown(vk::LButton)},
      {"right button", Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT), E::ButtonUp(vk::RButton)},
      {"middle button", Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE), E::ButtonDown(vk::MButton)},
      {"motion", Motion(-3, 900), E::Motion(-3, 900)},
      {"wheel up", Wheel(1), E::Wheel(120)},
      {"wheel down two notches", Wheel(-2), E::Wheel(-240)},
      {"flipped wheel", Wheel(1, SDL_MOUSEWHEEL_FLIPPED), E::Wheel(-120)},
      {"horizontal wheel only", Wheel(0), std::nullopt},
      {"focus gained", Window(SDL_WINDOWEVENT_FOCUS_GAINED), E::FocusGained()},
      {"focus lost", Window(SDL_WINDOWEVENT_FOCUS_LOST), E::FocusLost()},
      {"other window event", Window(SDL_WINDOWEVENT_MOVED), std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TranslateSdlEvent(c.sdl), c.event) << c.name;
}

// Pressing left shift sets both LShift and Shift and leaves RShift up; releasing it clears Shift
// again.
TEST(SdlKeymap, LeftShiftHoldsShiftAndLeftShift) {
  TInputEventState state;
  state.Apply(*TranslateSdlEvent(Key(SDL_KEYDOWN, SDLK_LSHIFT)));
  EXPECT_TRUE(state.IsDown(vk::Shift));
  EXPECT_TRUE(state.IsDown(vk::LShift));
  EXPECT_FALSE(state.IsDown(vk::RShift));
  state.Apply(*TranslateSdlEvent(Key(SDL_KEYUP, SDLK_LSHIFT)));
  EXPECT_FALSE(state.IsDown(vk::Shift));
}

} // namespace
} // namespace vel
