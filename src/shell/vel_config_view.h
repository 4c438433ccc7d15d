#pragma once

namespace vel {

class TVelConfig;

// The GTK window of the configuration dialog over its model: shows the model's
// controls and forwards every change to it. Runs until "設定" (TVelConfig::Ok)
// or "キャンセル" or the close box (TVelConfig::Cancel). Main thread only.
int ShowVelConfigView(TVelConfig& model);

} // namespace vel
