/*
 * Translates SDL input into the engine's Windows-style virtual-key events. Letters, digits, keypad
 * digits and F1 to F24 are computed from their offset within each contiguous SDL run, every other
 * key is looked up in a table, and mouse buttons go through a switch. TranslateSdlEvent is the
 * entry point: it drops auto-repeats, keys and buttons without a code, and wheel events without
 * vertical movement, and turns window focus events into focus events.
 */
#include "platform/sdl_keymap.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

namespace vel {
namespace {

// One table row: an SDL key code and the virtual-key code it becomes. Several SDL keys may share
// one code, as both Return keys and both mute keys do.
struct TKeyPair {
  SDL_Keycode sdl;
  int key;
};

// Every key with its own virtual-key code except letters, digits, the numeric
// pad digits and the function keys, which are ranges.
constexpr TKeyPair kKeys[] = {
    {SDLK_BACKSPACE, vk::Back},
    {SDLK_TAB, vk::Tab},
    {SDLK_CLEAR, vk::Clear},
    {SDLK_RETURN, vk::Return},
    {SDLK_KP_ENTER, vk::Return},
    {SDLK_PAUSE, vk::Pause},
    {SDLK_CAPSLOCK, vk::CapsLock},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_INTERNATIONAL2), vk::Kana},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_LANG5), vk::Kanji},
    {SDLK_ESCAPE, vk::Escape},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_INTERNATIONAL4), vk::Convert},
    {SDL_SCANCODE_TO_KEYCODE(SDL_SCANCODE_INTERNATIONAL5), vk::NonConvert},
    {SDLK_SPACE, vk::Space},
    {SDLK_PAGEUP, vk::PageUp},
    {SDLK_PAGEDOWN, vk::PageDown},
    {SDLK_END, vk::End},
    {SDLK_HOME, vk::Home},
    {SDLK_LEFT, vk::Left},
    {SDLK_UP, vk::Up},
    {SDLK_RIGHT, vk::Right},
    {SDLK_DOWN, vk::Down},
    {SDLK_SELECT, vk::Select},
    {SDLK_EXECUTE, vk::Execute},
    {SDLK_PRINTSCREEN, vk::PrintScreen},
    {SDLK_INSERT, vk::Insert},
    {SDLK_DELETE, vk::Delete},
    {SDLK_HELP, vk::Help},
    {SDLK_LGUI, vk::LWin},
    {SDLK_RGUI, vk::RWin},
    {SDLK_APPLICATION, vk::Apps},
    {SDLK_SLEEP, vk::Sleep},
    {SDLK_KP_MULTIPLY, vk::Multiply},
    {SDLK_KP_PLUS, vk::Add},
    {SDLK_KP_COMMA, vk::Separator},
    {SDLK_KP_MINUS, vk::Subtract},
    {SDLK_KP_PERIOD, vk::Decimal},
    {SDLK_KP_DIVIDE, vk::Divide},
    {SDLK_NUMLOCKCLEAR, vk::NumLock},
    {SDLK_SCROLLLOCK, vk::ScrollLock},
    {SDLK_LSHIFT, vk::LShift},
    {SDLK_RSHIFT, vk::RShift},
    {SDLK_LCTRL, vk::LCtrl},
    {SDLK_RCTRL, vk::RCtrl},
    {SDLK_LALT, vk::LAlt},
    {SDLK_RALT, vk::RAlt},
    {SDLK_AC_BACK, vk::BrowserBack},
    {SDLK_AC_FORWARD, vk::BrowserForward},
    {SDLK_AC_REFRESH, vk::BrowserRefresh},
    {SDLK_AC_STOP, vk::BrowserStop},
    {SDLK_AC_SEARCH, vk::BrowserSearch},
    {SDLK_AC_BOOKMARKS, vk::BrowserFavorites},
    {SDLK_AC_HOME, vk::BrowserHome},
    {SDLK_AUDIOMUTE, vk::VolumeMute},
    {SDLK_MUTE, vk::VolumeMute},
    {SDLK_VOLUMEDOWN, vk::VolumeDown},
    {SDLK_VOLUMEUP, vk::VolumeUp},
    {SDLK_AUDIONEXT, vk::MediaNext},
    {SDLK_AUDIOPREV, vk::MediaPrevious},
    {SDLK_AUDIOSTOP, vk::MediaStop},
    {SDLK_AUDIOPLAY, vk::MediaPlayPause},
    {SDLK_MAIL, vk::LaunchMail},
    {SDLK_MEDIASELECT, vk::LaunchMediaSelect},
    {SDLK_COMPUTER, vk::LaunchApp1},
    {SDLK_CALCULATOR, vk::LaunchApp2},
    {SDLK_SEMICOLON, vk::Semicolon},
    {SDLK_EQUALS, vk::Plus},
    {SDLK_COMMA, vk::Comma},
    {SDLK_MINUS, vk::Minus},
    {SDLK_PERIOD, vk::Period},
    {SDLK_SLASH, vk::Slash},
    {SDLK_BACKQUOTE, vk::Backquote},
    {SDLK_LEFTBRACKET, vk::LeftBracket},
    {SDLK_BACKSLASH, vk::Backslash},
    {SDLK_RIGHTBRACKET, vk::RightBracket},
    {SDLK_QUOTE, vk::Quote},
};

// Only the five standard buttons have codes; any other button number gives nothing, so
// TranslateSdlEvent drops its event.
std::optional<int> MouseButtonKey(uint8_t button) {
  switch (button) {
  case SDL_BUTTON_LEFT: return vk::LButton;
  case SDL_BUTTON_RIGHT: return vk::RButton;
  case SDL_BUTTON_MIDDLE: return vk::MButton;
  case SDL_BUTTON_X1: return vk::XButton1;
  case SDL_BUTTON_X2: return vk::XButton2;
  default: return std::nullopt;
  }
}

} // namespace

std::optional<int> SdlKeyToVirtualKey(int32_t sdlKey) {
  // SDL's letter key codes are lower-case ASCII and therefore contiguous; e.g. SDLK_c is two past
  // SDLK_a and gives vk::LetterA + 2.
  if (sdlKey >= SDLK_a && sdlKey <= SDLK_z)
    return vk::LetterA + (sdlKey - SDLK_a);
  if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9)
    return vk::Digit0 + (sdlKey - SDLK_0);
  // Keypad 1 to 9 are mapped as one run starting at Numpad0 + 1, and keypad 0 is matched
  // separately; e.g. SDLK_KP_5 gives Numpad0 + 5.
  if (sdlKey >= SDLK_KP_1 && sdlKey <= SDLK_KP_9)
    return vk::Numpad0 + 1 + (sdlKey - SDLK_KP_1);
  if (sdlKey == SDLK_KP_0)
    return vk::Numpad0;
  if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12)
    return vk::F1 + (sdlKey - SDLK_F1);
  // F13 to F24 form a separate SDL run, while the virtual-key codes follow on from F12; e.g.
  // SDLK_F13 gives vk::F1 + 12.
  if (sdlKey >= SDLK_F13 && sdlKey <= SDLK_F24)
    return vk::F1 + 12 + (sdlKey - SDLK_F13);
  // Every other key is a linear search of kKeys, and the first matching row wins.
  for (const TKeyPair& pair : kKeys)
    if (pair.sdl == sdlKey)
      return pair.key;
  return std::nullopt;
}

std::optional<TInputEvent> TranslateSdlEvent(const SDL_Event& event) {
  switch (event.type) {
  case SDL_KEYDOWN:
  case SDL_KEYUP: {
    // Auto-repeats are dropped, so a held key gives a single KeyDown and a single KeyUp.
    if (event.key.repeat != 0)
      return std::nullopt;
    // The key code (sym) follows the keyboard layout, not the physical scan code.
    const std::optional<int> key = SdlKeyToVirtualKey(event.key.keysym.sym);
    if (!key)
      return std::nullopt;
    return event.type == SDL_KEYDOWN ? TInputEvent::KeyDown(*key) : TInputEvent::KeyUp(*key);
  }
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP: {
    const std::optional<int> key = MouseButtonKey(event.button.button);
    if (!key)
      return std::nullopt;
    return event.type == SDL_MOUSEBUTTONDOWN ? TInputEvent::ButtonDown(*key)
                                             : TInputEvent::ButtonUp(*key);
  }
  // Coordinates stay in window units; TSdlDisplay::PumpEvents converts motion itself and does not
  // pass motion events here.
  case SDL_MOUSEMOTION: return TInputEvent::Motion(event.motion.x, event.motion.y);
  case SDL_MOUSEWHEEL: {
    // Clamping keeps notches * 120 within int32_t, because kMostNotches * 120 is at most
    // INT32_MAX.
    constexpr int32_t kMostNotches = INT32_MAX / 120;
    int32_t notches = std::clamp(event.wheel.y, -kMostNotches, kMostNotches);
    // A flipped wheel reports y negated, so the sign is turned back to the physical direction.
    if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
      notches = -notches;
    // A purely horizontal scroll has a y of 0 and gives no event.
    if (notches == 0)
      return std::nullopt;
    return TInputEvent::Wheel(notches * 120);
  }
  case SDL_WINDOWEVENT:
    if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
      return TInputEvent::FocusGained();
    if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
      return TInputEvent::FocusLost();
    return std::nullopt;
  default: return std::nullopt;
  }
}

} // namespace vel
