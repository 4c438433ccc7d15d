#include "shell/start_refusal.h"

#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <string>

namespace vel {
namespace {

// A refused start says why on standard error; with a window, in a message box too.
TEST(StartRefusal, AWindowedStartShowsTheReasonInAMessageBoxToo) {
  for (const bool windowed : {false, true}) {
    TScriptedDialogs dialogs;
    testing::internal::CaptureStderr();
    ReportStartRefused("/games/mystery is already running", windowed);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "vel: /games/mystery is already running\n");
    ASSERT_EQ(dialogs.Shown().size(), windowed ? 1u : 0u);
    if (windowed) {
      EXPECT_EQ(dialogs.Shown()[0].message, "/games/mystery is already running");
      EXPECT_EQ(dialogs.Shown()[0].buttons.size(), 1u);
    }
  }
}

} // namespace
} // namespace vel
