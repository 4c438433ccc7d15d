/*
 * Owns the dialog's model, which reads the game's files once at construction, and runs it modally
 * on each request; only Ok keeps the changes.
 */
#include "shell/vel_config_form.h"

#include "platform/native_forms.h"
#include "shell/vel_config_view.h"

namespace vel {

TVelConfigForm::TVelConfigForm(TConfigApply& apply) : model_(apply) { model_.Create(); }

void TVelConfigForm::ShowModal(int32_t tab) {
  model_.SelectTab(tab);
  model_.Open();
  const int result = RunForm(model_, "configuration dialog", TVelConfig::Cancel, ShowVelConfigView);
  model_.Close(result == TVelConfig::Ok);
}

} // namespace vel
