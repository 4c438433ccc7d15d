// The answers naming the control a player used: the first changed scroll bar
// among the script's objects, with its values.
#include "objects/image_scroll_bar.h"
#include "script/commands/command_support.h"

namespace vel {

namespace {

// The values a control answers with: elements 0 to 3.
constexpr int kControlValues = 4;

void StoreControl(TVelScript& script, const TVelObjectDataCustom& object, const TImageLib& values) {
  script.SetObjVariable("ResultObj", 0, object.Name());
  for (int i = 0; i < kControlValues; ++i) {
    const size_t n = size_t(i);
    SetResultInt(script, i, n < values.UserInts().size() ? values.UserInts()[n] : 0);
    SetResultStr(script, i, n < values.UserTexts().size() ? values.UserTexts()[n] : std::string());
  }
}

} // namespace

void TVelScript::StoreChangedBar() {
  ClearResults(*this);
  for (int i = 0; i < objects_.Count(); ++i) {
    auto* object = dynamic_cast<TVelObjectDataDrawable*>(objects_.Item(i));
    auto* bar = object ? dynamic_cast<TImageScrollBar*>(&object->Presentation()) : nullptr;
    if (!bar || !bar->Changed()) continue;
    StoreControl(*this, *object, bar->Thumb());
    return;
  }
}

} // namespace vel
