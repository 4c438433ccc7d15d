#pragma once
#include "objects/script_parts.h"

namespace vel {

// What the interpreter asks of button and message-window objects, answered
// from their presentation objects: a button's values are its first four user
// integers and texts (0 and empty past them).
class TObjectWidgets final : public TScriptWidgets {
public:
  int32_t ButtonInt(const TVelObjectDataCustom& button, int index) const override;
  std::string ButtonText(const TVelObjectDataCustom& button, int index) const override;
  bool ButtonChecked(const TVelObjectDataCustom& button) const override;
  void SetButtonCheck(TVelObjectDataCustom& button, bool on) override;
  void SetButtonLock(TVelObjectDataCustom& button, bool locked) override;
  // The typing state of a message window: 0 idle, 1 typing, 2 page wait;
  // 0 for any other object.
  int32_t MessageStatus(const TVelObjectDataCustom& window) const override;
};

} // namespace vel
