#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace vel {

class TStream;
class TVelObjectDataCustom;

// The interpreter's services that script objects implement or call: the piece
// of saved game state every part is, the backlog a message window writes to,
// and what the interpreter reads and sets on buttons and message windows.

// Anything that is a piece of the saved game state.
class TScriptStatePart {
public:
  virtual ~TScriptStatePart() = default;
  // False when the part could not be written or read back whole.
  virtual bool SaveToStream(TStream& stream) = 0;
  virtual bool LoadFromStream(TStream& stream) = 0;
};

// The backlog of shown messages (owned).
class TScriptBacklog : public TScriptStatePart {
public:
  virtual void Clear() = 0;
  // Adds an entry (nothing for an empty text).
  virtual void Add(std::string_view text, std::string_view name, int32_t gainLevel, int32_t volume,
                   int32_t skipSilence, int32_t seek, std::string_view voice) = 0;
  // The plain text of an entry; empty when there is none.
  virtual std::string EntryPlainText(int index) const = 0;
};

// What the interpreter reads and sets on button and message-window objects
// beyond the object model: a button's four integer and four text values, its
// on state and its locked state, and a message window's wait status.
class TScriptWidgets {
public:
  virtual ~TScriptWidgets() = default;
  virtual int32_t ButtonInt(const TVelObjectDataCustom& button, int index) const = 0;
  virtual std::string ButtonText(const TVelObjectDataCustom& button, int index) const = 0;
  virtual bool ButtonChecked(const TVelObjectDataCustom& button) const = 0;
  virtual void SetButtonCheck(TVelObjectDataCustom& button, bool on) = 0;
  virtual void SetButtonLock(TVelObjectDataCustom& button, bool locked) = 0;
  // 0 idle, 1 typing or waiting for a click, 2 waiting for a page turn.
  virtual int32_t MessageStatus(const TVelObjectDataCustom& window) const = 0;
};

// Stand-ins until the real parts exist.

class TNullScriptBacklog final : public TScriptBacklog {
public:
  bool SaveToStream(TStream&) override { return true; }
  bool LoadFromStream(TStream&) override { return true; }
  void Clear() override {}
  void Add(std::string_view, std::string_view, int32_t, int32_t, int32_t, int32_t, std::string_view) override {}
  std::string EntryPlainText(int) const override { return {}; }
};

class TNullScriptWidgets final : public TScriptWidgets {
public:
  int32_t ButtonInt(const TVelObjectDataCustom&, int) const override { return 0; }
  std::string ButtonText(const TVelObjectDataCustom&, int) const override { return {}; }
  bool ButtonChecked(const TVelObjectDataCustom&) const override { return false; }
  void SetButtonCheck(TVelObjectDataCustom&, bool) override {}
  void SetButtonLock(TVelObjectDataCustom&, bool) override {}
  int32_t MessageStatus(const TVelObjectDataCustom&) const override { return 0; }
};

} // namespace vel
