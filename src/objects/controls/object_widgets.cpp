/*
 * Answers the interpreter's questions about button and message-window objects. A dynamic cast
 * finds the drawable object, and a second cast finds its presentation object. When either cast
 * fails, queries return 0, empty text or false, and setters do nothing.
 */
#include "objects/controls/object_widgets.h"

#include "objects/controls/button_lib.h"
#include "objects/drawable_objects.h"
#include "objects/messages/message_lib.h"

namespace vel {

namespace {

// The button an object wraps; null for any other object.
TButtonLib* ButtonOf(const TVelObjectDataCustom& object) {
  const auto* drawable = dynamic_cast<const TVelObjectDataDrawable*>(&object);
  // Null is returned both for non-drawable objects and for drawables whose presentation is not a
  // TButtonLib.
  return drawable ? dynamic_cast<TButtonLib*>(&drawable->Presentation()) : nullptr;
}

} // namespace

int32_t TObjectWidgets::ButtonInt(const TVelObjectDataCustom& button, int index) const {
  const TButtonLib* lib = ButtonOf(button);
  // A negative index or one past the list gives 0 instead of an out-of-range read.
  if (!lib || index < 0 || size_t(index) >= lib->UserInts().size()) return 0;
  return lib->UserInts()[size_t(index)];
}

std::string TObjectWidgets::ButtonText(const TVelObjectDataCustom& button, int index) const {
  const TButtonLib* lib = ButtonOf(button);
  if (!lib || index < 0 || size_t(index) >= lib->UserTexts().size()) return {};
  return lib->UserTexts()[size_t(index)];
}

bool TObjectWidgets::ButtonChecked(const TVelObjectDataCustom& button) const {
  const TButtonLib* lib = ButtonOf(button);
  return lib && lib->Checked();
}

void TObjectWidgets::SetButtonCheck(TVelObjectDataCustom& button, bool on) {
  if (TButtonLib* lib = ButtonOf(button)) lib->SetCheck(on);
}

void TObjectWidgets::SetButtonLock(TVelObjectDataCustom& button, bool locked) {
  if (TButtonLib* lib = ButtonOf(button)) lib->SetLock(locked);
}

// Buttons answer here too, because TButtonLib derives from TMessageLib.
int32_t TObjectWidgets::MessageStatus(const TVelObjectDataCustom& window) const {
  const auto* drawable = dynamic_cast<const TVelObjectDataDrawable*>(&window);
  const auto* message = drawable ? dynamic_cast<const TMessageLib*>(&drawable->Presentation()) : nullptr;
  return message ? message->TypingState() : 0;
}

} // namespace vel
