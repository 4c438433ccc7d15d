#pragma once
#include "base/system_data.h"

#include <string>

namespace vel::test {

// Keeps the player's settings, the shipped defaults and the message table as
// a test found them, and puts them back when it goes away.
class TSettingsGuard {
public:
  TSettingsGuard();
  ~TSettingsGuard();
  TSettingsGuard(const TSettingsGuard&) = delete;
  TSettingsGuard& operator=(const TSettingsGuard&) = delete;

private:
  TSystemData config_;
  TSystemData defaults_;
  std::string messages_;
};

} // namespace vel::test
