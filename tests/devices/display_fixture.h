#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devices/ksgx7.h"
#include "devices/ksgx_log.h"
#include "platform/clock.h"
#include "platform/headless_display.h"
#include "support/folder_guards.h"
#include "support/temp_dir.h"

namespace vel::test {

// A display component over a headless display of a 1024 x 768 desktop, run in
// a fresh game folder on a test clock, with its debug log starting afresh.
class DisplayTest : public ::testing::Test {
protected:
  DisplayTest() : inFolder_(folder_.Path()) {
    SetClockSource(&clock_);
    ResetKSGXDebugLog();
  }
  ~DisplayTest() override {
    SetKSGXDebugOption(kgoHaltOnError);
    ResetKSGXDebugLog();
    SetClockSource(nullptr);
  }

  // The lines of "ksgx.debug" without their line ends.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    const std::string text = folder_.Read("ksgx.debug");
    for (size_t start = 0; start < text.size();) {
      const size_t end = text.find("\r\n", start);
      lines.push_back(text.substr(start, end - start));
      start = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
  }
  bool LogHas(const std::string& line) const {
    for (const std::string& l : LogLines())
      if (l.ends_with(" ... " + line))
        return true;
    return false;
  }

  TTempDir folder_;
  TInFolder inFolder_;
  TTestClock clock_;
  THeadlessDisplay device_{1024, 768};
};

} // namespace vel::test
