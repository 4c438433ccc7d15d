/*
 * Plays a headless replay's form answers: the constructor makes a scripted form only for each kind
 * some answer names, and Release, run before each frame, queues every answer whose frame has come
 * on its kind's form, where it answers the next form of that kind to open.
 */
#include "shell/headless_forms.h"

namespace vel {

THeadlessForms::THeadlessForms(const std::vector<TFormAnswer>& answers) : answers_(answers) {
  for (const TFormAnswer& answer : answers_) {
    switch (answer.form) {
    case TFormAnswer::TForm::TextInput:
      if (!textInput_) textInput_.emplace();
      break;
    case TFormAnswer::TForm::QuickLoad:
      if (!quickLoad_) quickLoad_.emplace();
      break;
    case TFormAnswer::TForm::Config:
      if (!config_) config_.emplace();
      break;
    }
  }
}

void THeadlessForms::Release(int64_t frame) {
  // released_ only moves forward and the loop stops at the first answer still ahead, so answers
  // must be sorted by frame, as Parse leaves them; each is queued once.
  for (; released_ < answers_.size() && answers_[released_].frame <= frame; ++released_) {
    const TFormAnswer& answer = answers_[released_];
    switch (answer.form) {
    case TFormAnswer::TForm::TextInput:
      textInput_->Add([text = answer.text](TTextInputModel& model) {
        model.Type(text);
        return model.Confirm().empty() ? 1 : 0;
      });
      break;
    case TFormAnswer::TForm::QuickLoad:
      quickLoad_->Add([row = answer.value](TQuickLoadForm& form) {
        form.SelectRow(row);
        return form.Ok() ? TQuickLoadForm::kOk : TQuickLoadForm::kCancel;
      });
      break;
    case TFormAnswer::TForm::Config:
      config_->Add([slider = answer.slider, position = answer.value](TVelConfig& model) {
        model.MoveSlider(static_cast<TVelConfig::TSlider>(slider), position);
        return TVelConfig::Ok;
      });
      break;
    }
  }
}

} // namespace vel
