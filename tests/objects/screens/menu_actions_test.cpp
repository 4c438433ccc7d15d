/*
 * Tests how menu button words are parsed into results, script actions and value actions, and which
 * host answers lock each parsed action. Also covers the screen pause timer. Each lock test starts
 * from a FakeHost where everything is allowed, changes one thing, and checks which words become
 * locked.
 */
#include "objects/screens/menu_actions.h"

#include "objects/screens/fake_menu_host.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace vel {
namespace {

TEST(MenuActions, EachWordGivesItsResultInAnyLetterCase) {
  const std::pair<const char*, MenuResult> cases[] = {
      {"cancel", MenuResult::Cancel},        {"LOAD", MenuResult::Load},
      {"Save", MenuResult::Save},            {"log", MenuResult::Log},
      {"Text", MenuResult::Text},            {"VIEW", MenuResult::View},
      {"skip", MenuResult::Skip},            {"Auto", MenuResult::Auto},
      {"LogSkip", MenuResult::LogSkip},      {"screen", MenuResult::Screen},
      {"CONFIG", MenuResult::Config},        {"exit", MenuResult::Exit},
      {"Reset", MenuResult::Reset},          {"QuickSave", MenuResult::QuickSave},
      {"quickLOAD", MenuResult::QuickLoad},  {"SelectLoad", MenuResult::SelectLoad},
      {"SceneReturn", MenuResult::SceneReturn}, {"sceneSkipLoad", MenuResult::SceneSkipLoad},
      {"SCENESKIPNOLOAD", MenuResult::SceneSkipNoLoad},
  };
  for (const auto& [word, result] : cases) {
    const TMenuAction action = ParseMenuAction(word);
    EXPECT_EQ(action.What, TMenuAction::Kind::Result) << word;
    EXPECT_EQ(action.Result, result) << word;
  }
}

// Only the text before the first colon picks the kind; everything after it, later colons included,
// is kept as the argument, as Flag:A shows.
TEST(MenuActions, ScriptAndValueKeepTheirArgumentAndOtherWordsDoNothing) {
  const TMenuAction script = ParseMenuAction("Script:@@extra");
  EXPECT_EQ(script.What, TMenuAction::Kind::Script);
  EXPECT_EQ(script.Argument, "@@extra");
  const TMenuAction value = ParseMenuAction("VALUE:Flag:A");
  EXPECT_EQ(value.What, TMenuAction::Kind::Value);
  EXPECT_EQ(value.Argument, "Flag:A");
  // A word with extra letters, a digit, a leading colon or a space gives no action at all, and so
  // does the empty text.
  for (const char* text : {"", "saves", "save2", ":save", "quick save"})
    EXPECT_EQ(ParseMenuAction(text).What, TMenuAction::Kind::Nothing) << text;
}

bool Locked(const char* text, const FakeHost& host) { return MenuActionLocked(ParseMenuAction(text), host); }

TEST(MenuActions, LockWordBitsLockTheirButtons) {
  const std::pair<MenuLock, std::vector<const char*>> cases[] = {
      {MenuLock::Load, {"load", "quickload", "selectload"}},
      {MenuLock::Save, {"save", "quicksave"}},
      {MenuLock::Log, {"log"}},
      {MenuLock::View, {"view"}},
      {MenuLock::Screen, {"screen"}},
      {MenuLock::Config, {"config"}},
      {MenuLock::Reset, {"exit", "reset"}},
  };
  // All nineteen result words plus one script, so each lock case also proves that no other button
  // is touched.
  const char* all[] = {"cancel", "load", "save", "log", "text", "view", "skip", "auto", "logskip", "screen", "config",
                       "exit", "reset", "quicksave", "quickload", "selectload", "scenereturn", "sceneskipload",
                       "sceneskipnoload", "script:@@a"};
  FakeHost open;
  // With no lock bit set nothing is locked, so any lock seen below comes from the single bit
  // inserted.
  for (const char* word : all) EXPECT_FALSE(Locked(word, open)) << word;
  for (const auto& [lock, words] : cases) {
    FakeHost host;
    host.locks.insert(lock);
    for (const char* word : all) {
      // A word is expected to be locked only when it is listed for this bit; for example the Reset
      // bit locks exit as well as reset, and leaves save open.
      const bool expected = std::find_if(words.begin(), words.end(), [&](const char* w) {
                              return std::string_view(w) == word;
                            }) != words.end();
      EXPECT_EQ(Locked(word, host), expected) << word;
    }
  }
}

TEST(MenuActions, CanQueriesAndSaveFilesLockTheirButtons) {
  using Flag = bool FakeHost::*;
  const std::pair<Flag, std::vector<const char*>> cases[] = {
      {&FakeHost::skip, {"skip"}},
      {&FakeHost::autoMode, {"auto"}},
      {&FakeHost::readSkip, {"logskip"}},
      {&FakeHost::sceneReturn, {"scenereturn"}},
      {&FakeHost::sceneSkip, {"sceneskipload", "sceneskipnoload"}},
      {&FakeHost::quickSave, {"quickload"}},
      {&FakeHost::selectSave, {"selectload"}},
  };
  for (const auto& [flag, words] : cases) {
    FakeHost host;
    // Only this flag is turned off and the rest keep their true defaults; clearing quickSave locks
    // quickload rather than quicksave.
    host.*flag = false;
    for (const char* word : words) EXPECT_TRUE(Locked(word, host)) << word;
    EXPECT_FALSE(Locked("save", host));
    EXPECT_FALSE(Locked("cancel", host));
  }
}

TEST(MenuActions, ScriptWithoutLabelAndValueWithoutIntegerAreLocked) {
  FakeHost host;
  host.ints["flag"] = 1;
  // A script with no colon, or with nothing after it, is locked. A value is open only when its
  // variable holds an integer, so the unset name and the bare word are locked.
  EXPECT_TRUE(Locked("script", host));
  EXPECT_TRUE(Locked("script:", host));
  EXPECT_FALSE(Locked("script:@@a", host));
  EXPECT_FALSE(Locked("value:flag", host));
  EXPECT_TRUE(Locked("value:missing", host));
  EXPECT_TRUE(Locked("value", host));
}

TEST(ScreenMuteTimer, EndsInTheUpdateWhereTheTimeHasAddedUp) {
  TScreenMuteTimer timer;
  // A timer that was never set counts as ended.
  EXPECT_TRUE(timer.Update(0));
  timer.Set(300);
  EXPECT_FALSE(timer.Update(100));
  EXPECT_FALSE(timer.Update(199));
  // 100 + 199 = 299 ms is still short of 300; the extra 1 ms reaches it exactly.
  EXPECT_TRUE(timer.Update(1));
  EXPECT_EQ(timer.Remaining(), 0);
  timer.Set(300);
  // Overshooting by 700 ms still ends the timer and leaves 0 remaining, not a negative count.
  EXPECT_TRUE(timer.Update(1000));
  EXPECT_EQ(timer.Remaining(), 0);
  timer.Set(-5);
  EXPECT_TRUE(timer.Update(0));
  timer.Set(10);
  // A negative elapsed time neither ends the timer nor adds time back: 10 ms remain.
  EXPECT_FALSE(timer.Update(-50));
  EXPECT_EQ(timer.Remaining(), 10);
}

} // namespace
} // namespace vel
