/*
 * Names the key numbers used by the engine's key table, scripts and stored settings as constants
 * equal to the Windows virtual-key codes, so a number read from a script or settings file compares
 * directly with these names. For the digits, letters, numeric pad and function keys only the first
 * key of each run is named, and the rest follow by offset: 'C' is LetterA + 2 = 0x43 and F5 is F1
 * + 4 = 0x74. Count sizes a table indexed by any of these codes, all of which are below 256.
 * GenericKey folds a sided modifier into its side-neutral code.
 */
#pragma once

namespace vel::vk {

// Key numbers of the engine's key table: the Windows virtual-key codes, which
// scripts and stored settings use as they are.

inline constexpr int LButton = 0x01;
inline constexpr int RButton = 0x02;
inline constexpr int Cancel = 0x03;
inline constexpr int MButton = 0x04;
// The mouse buttons take 0x01, 0x02 and 0x04 to 0x06, with Cancel at 0x03 between them, so a test
// for "is a mouse button" cannot be a simple range.
inline constexpr int XButton1 = 0x05;
inline constexpr int XButton2 = 0x06;
inline constexpr int Back = 0x08;
inline constexpr int Tab = 0x09;
inline constexpr int Clear = 0x0C;
inline constexpr int Return = 0x0D;
inline constexpr int Shift = 0x10;
inline constexpr int Ctrl = 0x11;
inline constexpr int Alt = 0x12;
inline constexpr int Pause = 0x13;
inline constexpr int CapsLock = 0x14;
inline constexpr int Kana = 0x15;
inline constexpr int Kanji = 0x19;
inline constexpr int Escape = 0x1B;
inline constexpr int Convert = 0x1C;
inline constexpr int NonConvert = 0x1D;
inline constexpr int Space = 0x20;
inline constexpr int PageUp = 0x21;
inline constexpr int PageDown = 0x22;
inline constexpr int End = 0x23;
inline constexpr int Home = 0x24;
inline constexpr int Left = 0x25;
inline constexpr int Up = 0x26;
inline constexpr int Right = 0x27;
inline constexpr int Down = 0x28;
inline constexpr int Select = 0x29;
inline constexpr int Print = 0x2A;
inline constexpr int Execute = 0x2B;
inline constexpr int PrintScreen = 0x2C;
inline constexpr int Insert = 0x2D;
inline constexpr int Delete = 0x2E;
inline constexpr int Help = 0x2F;
inline constexpr int Digit0 = 0x30; // '0'..'9' are 0x30..0x39
inline constexpr int LetterA = 0x41; // 'A'..'Z' are 0x41..0x5A
inline constexpr int LWin = 0x5B;
inline constexpr int RWin = 0x5C;
inline constexpr int Apps = 0x5D;
inline constexpr int Sleep = 0x5F;
inline constexpr int Numpad0 = 0x60; // numeric pad 0..9 are 0x60..0x69
inline constexpr int Multiply = 0x6A;
inline constexpr int Add = 0x6B;
inline constexpr int Separator = 0x6C;
inline constexpr int Subtract = 0x6D;
inline constexpr int Decimal = 0x6E;
inline constexpr int Divide = 0x6F;
inline constexpr int F1 = 0x70; // F1..F24 are 0x70..0x87
inline constexpr int NumLock = 0x90;
inline constexpr int ScrollLock = 0x91;
// The sided modifiers have their own codes, 0xA0 to 0xA5, apart from Shift, Ctrl and Alt at 0x10
// to 0x12; GenericKey maps each pair back to the neutral code.
inline constexpr int LShift = 0xA0;
inline constexpr int RShift = 0xA1;
inline constexpr int LCtrl = 0xA2;
inline constexpr int RCtrl = 0xA3;
inline constexpr int LAlt = 0xA4;
inline constexpr int RAlt = 0xA5;
inline constexpr int BrowserBack = 0xA6;
inline constexpr int BrowserForward = 0xA7;
inline constexpr int BrowserRefresh = 0xA8;
inline constexpr int BrowserStop = 0xA9;
inline constexpr int BrowserSearch = 0xAA;
inline constexpr int BrowserFavorites = 0xAB;
inline constexpr int BrowserHome = 0xAC;
inline constexpr int VolumeMute = 0xAD;
inline constexpr int VolumeDown = 0xAE;
inline constexpr int VolumeUp = 0xAF;
inline constexpr int MediaNext = 0xB0;
inline constexpr int MediaPrevious = 0xB1;
inline constexpr int MediaStop = 0xB2;
inline constexpr int MediaPlayPause = 0xB3;
inline constexpr int LaunchMail = 0xB4;
inline constexpr int LaunchMediaSelect = 0xB5;
inline constexpr int LaunchApp1 = 0xB6;
inline constexpr int LaunchApp2 = 0xB7;
// The punctuation codes run from 0xBA to 0xC0 and resume at 0xDB to 0xDE; the codes between them
// have no name here.
inline constexpr int Semicolon = 0xBA;
inline constexpr int Plus = 0xBB;
inline constexpr int Comma = 0xBC;
inline constexpr int Minus = 0xBD;
inline constexpr int Period = 0xBE;
inline constexpr int Slash = 0xBF;
inline constexpr int Backquote = 0xC0;
inline constexpr int LeftBracket = 0xDB;
inline constexpr int Backslash = 0xDC;
inline constexpr int RightBracket = 0xDD;
inline constexpr int Quote = 0xDE;

// Number of entries in a virtual-key table.
inline constexpr int Count = 256;

// The side-neutral code a left or right modifier also holds down (LShift ->
// Shift); any other key answers itself.
constexpr int GenericKey(int key) {
  // For example, GenericKey(RCtrl) takes the RCtrl case with 0xA3 and answers Ctrl (0x11), while
  // GenericKey(Shift) falls to the default and answers 0x10 unchanged, so applying it twice gives
  // the same result as once.
  switch (key) {
  case LShift:
  case RShift: return Shift;
  case LCtrl:
  case RCtrl: return Ctrl;
  case LAlt:
  case RAlt: return Alt;
  // Every other value, including one outside 0..255, comes back unchanged; nothing here checks it
  // against Count.
  default: return key;
  }
}

} // namespace vel::vk
