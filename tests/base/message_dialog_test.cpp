/*
 * Tests the message dialogs: how ShowMessageDialog and AskYesNo expand the "%%%app" and "%%%n"
 * markers, choose button texts and places, and answer. It also covers the text printed when no
 * display is set, and the global message table that feeds dialog texts. TScriptedDialogs records
 * each shown form and answers from its list in order. The application title and MessageTable are
 * global, so each test sets them and clears them at its end.
 */
#include "base/message_dialog.h"
#include "base/message_table.h"
#include "base/stream.h"
#include "platform/dialogs.h"
#include "platform/sjis.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <utility>

namespace vel {
namespace {

class MessageDialogs : public testing::Test {
protected:
  void SetUp() override { SetApplicationTitle(Sjis("ゲーム")); }
  void TearDown() override { SetApplicationTitle({}); }
  // Answers 1, then 0, to the forms shown in each fixture test.
  TScriptedDialogs script{{1, 0}};
};

TEST_F(MessageDialogs, EmptyMessagesShowNothingAndAnswerYes) {
  // An empty message shows no form and answers 1 without using a scripted answer.
  EXPECT_EQ(AskYesNo("caption", "", "y", "n"), 1);
  ShowMessageDialog("caption", "", "ok");
  EXPECT_TRUE(script.Shown().empty());
}

TEST_F(MessageDialogs, CaptionsAndMessagesAreExpandedInAnyCase) {
  // An empty caption becomes the title, and the markers expand in either case, with "%%%n"
  // becoming CRLF. In the third case the caption expands while the message starting with "ソ" keeps
  // its "%%%app".
  const struct {
    std::string caption, message;
    std::string shownCaption, shownMessage;
  } cases[] = {
      {"", "a%%%nb", Sjis("ゲーム"), "a\r\nb"},
      {"%%%APP - " + Sjis("確認"), "x%%%N%%%ny", Sjis("ゲーム") + " - " + Sjis("確認"), "x\r\n\r\ny"},
      {"[%%%app]", Sjis("ソ") + "%%%app", "[" + Sjis("ゲーム") + "]", Sjis("ソ") + "%%%app"},
  };
  for (const auto& c : cases) ShowMessageDialog(c.caption, c.message, "");
  ASSERT_EQ(script.Shown().size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(script.Shown()[i].caption, cases[i].shownCaption) << i;
    EXPECT_EQ(script.Shown()[i].message, cases[i].shownMessage) << i;
  }
}

TEST_F(MessageDialogs, ButtonsTakeTheirTextsOrTheDefaults) {
  ShowMessageDialog("", "m", "");
  ShowMessageDialog("", "m", Sjis("了解"));
  const auto& one = script.Shown();
  ASSERT_EQ(one.size(), 2u);
  ASSERT_EQ(one[0].buttons.size(), 1u);
  EXPECT_EQ(one[0].buttons[0].text, "OK");
  // A lone button sits at x 312; with two buttons, "No" takes 312 and "Yes" takes 200 to its left.
  EXPECT_EQ(one[0].buttons[0].left, 312);
  EXPECT_EQ(one[1].buttons[0].text, Sjis("了解"));

  AskYesNo("", "m", "", "");
  const TDialogForm& two = script.Shown().back();
  ASSERT_EQ(two.buttons.size(), 2u);
  // "No" is first in the tab order, so it has the focus.
  EXPECT_EQ(two.buttons[0].text, "No");
  EXPECT_EQ(two.buttons[0].left, 312);
  EXPECT_EQ(two.buttons[1].text, "Yes");
  EXPECT_EQ(two.buttons[1].left, 200);
}

TEST(AskYesNo, AnswersOneForYesAndZeroForNoOrClosing) {
  TScriptedDialogs script({1, 0});
  EXPECT_EQ(AskYesNo("", "q", "", ""), 1);
  EXPECT_EQ(AskYesNo("", "q", "", ""), 0);
  // The third call has no scripted answer left, which the test treats as a closed dialog.
  EXPECT_EQ(AskYesNo("", "q", "", ""), 0) << "closed";
}

// Runs a test as on a machine without a display.
class WithoutDisplay : public testing::Test {
protected:
  // Saves and unsets DISPLAY and WAYLAND_DISPLAY, and TearDown restores only those that had a
  // value.
  void SetUp() override {
    for (auto& [name, value] : saved_) {
      if (const char* v = std::getenv(name)) value = v;
      unsetenv(name);
    }
    SetApplicationTitle(Sjis("ゲーム"));
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_)
      if (value) setenv(name, value->c_str(), 1);
    SetApplicationTitle({});
  }
  std::pair<const char*, std::optional<std::string>> saved_[2] = {{"DISPLAY", {}}, {"WAYLAND_DISPLAY", {}}};
};

TEST_F(WithoutDisplay, DialogsPrintTheirTextsAndTakeTheSafeAnswer) {
  // Text goes to stderr as UTF-8, one line per message line, with the title standing in for an
  // empty caption; AskYesNo answers 0.
  testing::internal::CaptureStderr();
  ShowMessageDialog("", Sjis("起動できません") + "%%%n" + "DirectX", "");
  const int answer = AskYesNo("%%%app - " + Sjis("終了"), Sjis("終了しますか？"), "", "");
  // A game's text keeps its lines but sends no control sequence to the terminal.
  ShowMessageDialog("\x1B]0;t\x07", std::string("a\x1B[2Jb%%%nc\td\x7F"), "");
  const std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_EQ(answer, 0);
  // ESC, BEL, TAB and DEL each print as "?".
  EXPECT_EQ(printed, "ゲーム\n起動できません\nDirectX\nゲーム - 終了\n終了しますか？\n?]0;t?\na?[2Jb\nc?d?\n");
}

TEST(MessageTable, LooksUpByNameInAnyCaseAndReloadReplaces) {
  const std::string first = "OK=" + Sjis("ＯＫ") + "\r\nEXIT_Text=" + Sjis("終了しますか？") + "%%%n\r\nexit_text=second\r\n";
  TMemoryStream stream(first.data(), first.size());
  // Names match in any case and the first line of a name wins, so "exit_text=second" is never
  // returned, and values are kept raw with "%%%n" unexpanded.
  LoadMessageTable(MessageTable, &stream);
  EXPECT_EQ(MessageText("ok"), Sjis("ＯＫ"));
  EXPECT_EQ(MessageText("EXIT_TEXT"), Sjis("終了しますか？") + "%%%n");
  EXPECT_EQ(MessageText("EXIT_Yes"), "");

  // A null stream leaves the table as it was, while a real stream replaces it whole, dropping
  // "OK".
  LoadMessageTable(MessageTable, nullptr);
  EXPECT_EQ(MessageText("OK"), Sjis("ＯＫ"));
  TMemoryStream second("EXIT_Yes=y\r\n", 12);
  LoadMessageTable(MessageTable, &second);
  EXPECT_EQ(MessageText("OK"), "");
  EXPECT_EQ(MessageText("exit_yes"), "y");
  MessageTable.Clear();
}

TEST(MessageTable, DialogTextsComeFromTheTable) {
  const std::string table = "EXIT_Text=" + Sjis("終了") + "%%%n" + Sjis("しますか？") + "\r\nEXIT_Yes=" + Sjis("はい") +
                            "\r\nEXIT_No=" + Sjis("いいえ") + "\r\n";
  TMemoryStream stream(table.data(), table.size());
  LoadMessageTable(MessageTable, &stream);
  SetApplicationTitle("Demo");
  TScriptedDialogs script({1});
  // The lower-case "EXIT_no" still finds its text.
  EXPECT_EQ(AskYesNo("", MessageText("EXIT_Text"), MessageText("EXIT_Yes"), MessageText("EXIT_no")), 1);
  ASSERT_EQ(script.Shown().size(), 1u);
  const TDialogForm& form = script.Shown()[0];
  // The empty caption shows the title, the table's "%%%n" expands, and the buttons come "No"
  // first.
  EXPECT_EQ(form.caption, "Demo");
  EXPECT_EQ(form.message, Sjis("終了") + "\r\n" + Sjis("しますか？"));
  EXPECT_EQ(form.buttons[0].text, Sjis("いいえ"));
  EXPECT_EQ(form.buttons[1].text, Sjis("はい"));
  SetApplicationTitle({});
  MessageTable.Clear();
}

} // namespace
} // namespace vel
