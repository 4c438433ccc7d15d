/*
 * Checks the exit question built by ShowExitDialog against scripted dialogs, which record each
 * form shown and answer from a queue. The tests cover when it asks, what each answer returns,
 * where the buttons sit, and how %%% patterns in every text expand against the application title
 * set in SetUp.
 */
#include "shell/exit_dialog.h"

#include "base/message_dialog.h"
#include "platform/dialogs.h"
#include "platform/sjis.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

class ExitDialog : public ::testing::Test {
protected:
  void SetUp() override { SetApplicationTitle(Sjis("デモ")); }
  // Clears the title so later tests do not see it.
  void TearDown() override { SetApplicationTitle({}); }
};

TEST_F(ExitDialog, EmptyTextClosesWithoutAsking) {
  TScriptedDialogs script({0});
  // An empty message returns 1 at once, and the queued answer is never used.
  EXPECT_EQ(ShowExitDialog("c", "", "y", "n", "x"), 1);
  EXPECT_TRUE(script.Shown().empty());
}

TEST_F(ExitDialog, AnswersByButtonAndCancelWhenClosed) {
  struct TCase {
    std::deque<int> answers;
    int expected;
  };
  // A queue with no answer returns -1, as the close box does.
  for (const TCase& c : {TCase{{1}, 1}, TCase{{0}, 0}, TCase{{-1}, -1}, TCase{{}, -1}}) {
    TScriptedDialogs script(c.answers);
    EXPECT_EQ(ShowExitDialog("", "q", "", "", ""), c.expected);
  }
}

TEST_F(ExitDialog, CancelHasTheFocusAndButtonsSitWhereDesigned) {
  TScriptedDialogs script;
  ShowExitDialog("c", "q", "Y", "N", "C");
  ASSERT_EQ(script.Shown().size(), 1u);
  const TDialogForm& form = script.Shown()[0];
  ASSERT_EQ(form.buttons.size(), 3u);
  EXPECT_EQ(form.buttons[0].text, "C");
  EXPECT_EQ(form.buttons[0].result, -1);
  // Arguments run caption, message, yes, no, cancel; the form lists cancel first even though it
  // sits rightmost.
  EXPECT_EQ(form.buttons[0].left, 312);
  EXPECT_EQ(form.buttons[1].left, 40);  // no
  EXPECT_EQ(form.buttons[1].result, 0);
  EXPECT_EQ(form.buttons[2].left, 200); // yes
  EXPECT_EQ(form.buttons[2].result, 1);
  EXPECT_EQ(form.closeResult, -1);
  EXPECT_EQ(form.labelTop, 0);
  EXPECT_EQ(form.labelHeight, 65);
}

TEST_F(ExitDialog, DefaultsAndExpansionOfEveryText) {
  TScriptedDialogs script;
  // Patterns match regardless of case, and an empty caption or button text falls back to the title
  // or to Cancel, No and Yes.
  ShowExitDialog("", Sjis("終了%%%N%%%App"), "", "", "");
  const TDialogForm& form = script.Shown()[0];
  EXPECT_EQ(form.caption, Sjis("デモ"));
  EXPECT_EQ(form.message, Sjis("終了") + "\r\n" + Sjis("デモ"));
  EXPECT_EQ(form.buttons[0].text, "Cancel");
  EXPECT_EQ(form.buttons[1].text, "No");
  EXPECT_EQ(form.buttons[2].text, "Yes");

  ShowExitDialog("%%%app!", "q", "a%%%nb", "%%%APP", "c");
  const TDialogForm& second = script.Shown()[1];
  EXPECT_EQ(second.caption, Sjis("デモ") + "!");
  EXPECT_EQ(second.buttons[2].text, "a\r\nb");
  EXPECT_EQ(second.buttons[1].text, Sjis("デモ"));
}

TEST_F(ExitDialog, TitleHoldingTheLineBreakPatternIsNotExpandedAgain) {
  SetApplicationTitle("a%%%nb");
  // Expansion is a single pass: the %%%n inside the inserted title stays as it is.
  EXPECT_EQ(ExpandDialogText("%%%app%%%n"), "a%%%nb\r\n");
}

} // namespace
} // namespace vel
