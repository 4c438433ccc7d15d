#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

namespace vel {

// The kind number of a script object. 25 does not exist.
enum class ObjectKind : uint8_t {
  System = 1,
  GameData = 2,
  SystemData = 3,
  Sound = 4,
  DirectSound = 5,
  Image = 6,
  Message = 7,
  Button = 8,
  ScrollBar = 9,
  Effect = 10,
  SysCursor = 11,
  Cursor = 12,
  Log = 13,
  Camera = 14,
  Replace = 15,
  Path = 16,
  DirectShow = 17,
  SysImage = 18,
  SysButton = 19,
  File = 20,
  TCP = 21,
  Dialog = 22,
  SkipLog = 23,
  FileLog = 24,
  Math = 26,
  StringList = 27,
  Config = 28,
  Misc = 29,
  Input = 30,
  SystemKey = 31,
  Clipboard = 32,
  Dialogs = 33,
  DLLObject = 34,
  Extend = 35,
};

// The group an object is updated, drawn and hit-tested with; 0 is never drawn.
enum class DrawGroup : uint8_t {
  None = 0,
  Image = 1,
  Message = 2,
  Button = 3,  // buttons and scroll bars
  Effect = 4,
  SysCursor = 5,
  Cursor = 6,
  SysImage = 7,
  SysButton = 8,
  Extend = 9,
  Camera = 10,
  Movie = 11,
};

// A set of draw groups: bit g stands for group g.
using DrawGroupSet = uint16_t;

constexpr DrawGroupSet GroupBit(DrawGroup group) {
  return static_cast<DrawGroupSet>(1u << static_cast<unsigned>(group));
}
constexpr bool InGroupSet(DrawGroupSet set, DrawGroup group) { return (set & GroupBit(group)) != 0; }

// The draw group of each kind.
DrawGroup DrawGroupOf(ObjectKind kind);

// The kind a script's class keyword declares ("img", "msg" ...); nothing for any
// other word (plug-in classes are matched by the interpreter). Compared exactly:
// the interpreter lower-cases the keyword first.
std::optional<ObjectKind> FindObjectKind(std::string_view keyword);

} // namespace vel
