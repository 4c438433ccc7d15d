/*
 * Copies the global settings, defaults and message text on construction and writes them back on
 * destruction, undoing a test's changes.
 */
#include "support/settings_guard.h"

#include "base/message_table.h"

namespace vel::test {

TSettingsGuard::TSettingsGuard()
    : config_(SystemConfig), defaults_(DefaultConfig), messages_(MessageTable.Text()) {}

TSettingsGuard::~TSettingsGuard() {
  MessageTable.SetText(messages_);
  SystemConfig = config_;
  DefaultConfig = defaults_;
}

} // namespace vel::test
