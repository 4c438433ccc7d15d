#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "objects/dialogs/text_dialog.h"
#include "platform/native_forms.h"
#include "shell/input_script.h"
#include "shell/quick_load_form.h"
#include "shell/vel_config.h"

namespace vel {

// The players of the native forms in a headless replay: each form line of the
// input script waits until its frame comes and then answers the next form of
// its kind, as a player would in its window. Only the kinds the script answers
// are played here; the others stay skipped as in any headless run.
class THeadlessForms {
public:
  explicit THeadlessForms(const std::vector<TFormAnswer>& answers);
  THeadlessForms(const THeadlessForms&) = delete;
  THeadlessForms& operator=(const THeadlessForms&) = delete;

  // Called before each frame: the answers whose frame has come wait for their form.
  void Release(int64_t frame);

private:
  std::vector<TFormAnswer> answers_;
  size_t released_ = 0;
  std::optional<TScriptedForm<TTextInputModel>> textInput_;
  std::optional<TScriptedForm<TQuickLoadForm>> quickLoad_;
  std::optional<TScriptedForm<TVelConfig>> config_;
};

} // namespace vel
