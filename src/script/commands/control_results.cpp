// The answers naming the control a player used: the first clicked button or
// changed scroll bar among the script's objects, with its values.
#include "objects/controls/button_lib.h"
#include "objects/controls/image_scroll_bar.h"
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

// The first control of its kind that `values` answers for (with the image
// holding its values), after clearing the results.
template <typename Control, typename Values>
void StoreFirstUsed(TVelScript& script, const TVelObjectManager& objects, Values values) {
  ClearResults(script);
  for (int i = 0; i < objects.Count(); ++i) {
    auto* object = dynamic_cast<TVelObjectDataDrawable*>(objects.Item(i));
    auto* control = object ? dynamic_cast<Control*>(&object->Presentation()) : nullptr;
    const TImageLib* image = control ? values(*control) : nullptr;
    if (!image) continue;
    StoreControl(script, *object, *image);
    return;
  }
}

} // namespace

void TVelScript::StoreClickedButton() {
  StoreFirstUsed<TButtonLib>(*this, objects_,
                             [](TButtonLib& button) { return button.Clicked() ? &button : nullptr; });
}

void TVelScript::StoreChangedBar() {
  StoreFirstUsed<TImageScrollBar>(*this, objects_,
                                  [](TImageScrollBar& bar) { return bar.Changed() ? &bar.Thumb() : nullptr; });
}

} // namespace vel
