/*
 * Answers widget queries about script objects. The button queries return zero, empty text or
 * false, and the button setters do nothing. MessageStatus returns a window's typing state when its
 * presentation is a message object, and 0 otherwise.
 */
#include "objects/object_widgets.h"

#include "objects/drawable_objects.h"
#include "objects/message_lib.h"

namespace vel {

int32_t TObjectWidgets::ButtonInt(const TVelObjectDataCustom&, int) const { return 0; }

std::string TObjectWidgets::ButtonText(const TVelObjectDataCustom&, int) const { return {}; }

bool TObjectWidgets::ButtonChecked(const TVelObjectDataCustom&) const { return false; }

void TObjectWidgets::SetButtonCheck(TVelObjectDataCustom&, bool) {}

void TObjectWidgets::SetButtonLock(TVelObjectDataCustom&, bool) {}

int32_t TObjectWidgets::MessageStatus(const TVelObjectDataCustom& window) const {
  const auto* drawable = dynamic_cast<const TVelObjectDataDrawable*>(&window);
  // Both casts must succeed: the object must be drawable and its presentation must be a message
  // object.
  const auto* message = drawable ? dynamic_cast<const TMessageLib*>(&drawable->Presentation()) : nullptr;
  return message ? message->TypingState() : 0;
}

} // namespace vel
