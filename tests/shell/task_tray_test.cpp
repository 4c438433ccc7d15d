/*
 * Drives TTaskTray against a fake tray host and a fake application window, checking whether the
 * icon and the taskbar button are seen. Each mode is applied by SetMode and then by TimerPoll,
 * which reads the window's minimized flag and reports each change to the minimize callback. Events
 * sent through the fake cover host restarts, activation and the popup menu. TrayTip's byte cut is
 * tested on its own.
 */
#include "shell/task_tray.h"

#include "base/message_dialog.h"
#include "platform/sjis.h"
#include "shell/fake_tray.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

using test::TFakeAppWindow;
using test::TFakeTray;

// What the player sees: the icon and the taskbar button.
struct TSeen {
  bool icon;
  bool button;
  bool operator==(const TSeen&) const = default;
};

class TaskTray : public ::testing::Test {
protected:
  // The tip is taken from the application title, which TearDown clears so that no other test
  // inherits it.
  void SetUp() override { SetApplicationTitle("Demo"); }
  void TearDown() override { SetApplicationTitle({}); }

  TSeen Seen() const { return {fake.shown, window.button}; }
  // The window was restored at the first poll, as it is up when the tray is made.
  void Poll(bool minimized) {
    window.minimized = minimized;
    tray.TimerPoll();
  }

  TFakeTray fake;
  TFakeAppWindow window;
  // The members are built in declaration order and destroyed in reverse. This means the tray,
  // which removes its icon when destroyed, is always gone before the fakes it uses. The final true
  // lets Tick poll, as the untimed case below shows.
  TTaskTray tray{fake, window, true};
};

TEST_F(TaskTray, EachModeUpMinimisedAndRestored) {
  struct TCase {
    int mode;
    TSeen up, minimized, restored;
  };
  // Mode 0 never shows the icon and mode 1 always does. Mode 2 keeps the icon and hides the button
  // while the window is minimized. Mode 3 swaps the button for the icon only while minimized.
  const TCase cases[] = {
      {0, {false, true}, {false, true}, {false, true}},
      {1, {true, true}, {true, true}, {true, true}},
      {2, {true, true}, {true, false}, {true, true}},
      {3, {false, true}, {true, false}, {false, true}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.mode);
    TFakeTray fakeTray;
    TFakeAppWindow appWindow;
    TTaskTray modeTray(fakeTray, appWindow, true);
    std::vector<bool> calls;
    modeTray.SetMinimizeCallback([&](bool minimized) { calls.push_back(minimized); });
    modeTray.SetMode(c.mode);
    modeTray.TimerPoll(); // starts iconic: the first poll sees the window restored
    EXPECT_EQ((TSeen{fakeTray.shown, appWindow.button}), c.up);
    appWindow.minimized = true;
    modeTray.TimerPoll();
    EXPECT_EQ((TSeen{fakeTray.shown, appWindow.button}), c.minimized);
    appWindow.minimized = false;
    modeTray.TimerPoll();
    EXPECT_EQ((TSeen{fakeTray.shown, appWindow.button}), c.restored);
    // The first poll reports restored (false), then each change is reported once.
    EXPECT_EQ(calls, (std::vector<bool>{false, true, false}));
  }
}

TEST_F(TaskTray, ModeAppliesOnlyWhenItChangesAndUnknownModesAreOnlyStored) {
  tray.SetMode(1);
  EXPECT_EQ(Seen(), (TSeen{true, true}));
  // Asking for mode 1 again is not applied, so the removed icon is not restored.
  fake.HideIcon(); // taken away behind the tray's back: the same mode again does nothing
  tray.SetMode(1);
  EXPECT_FALSE(fake.shown);
  // Mode 7 is kept as the current mode, but the icon stays as mode 1 left it.
  tray.SetMode(7);
  EXPECT_EQ(tray.Mode(), 7);
  EXPECT_TRUE(tray.IconShown());
  tray.SetMode(0);
  EXPECT_FALSE(tray.IconShown());
}

TEST_F(TaskTray, TimerPollsEveryHalfSecondOnlyWithTimer) {
  tray.SetMode(3);
  Poll(false);
  window.minimized = true;
  // At 400 no poll has happened yet, so the minimized window is not noticed. By 500 a poll has
  // shown the icon.
  tray.Tick(400);
  EXPECT_FALSE(fake.shown);
  tray.Tick(500);
  EXPECT_TRUE(fake.shown);

  TFakeTray otherFake;
  TTaskTray untimed(otherFake, window, false);
  untimed.SetMode(3);
  window.minimized = false;
  untimed.Tick(10000);
  window.minimized = true;
  untimed.Tick(20000);
  EXPECT_FALSE(otherFake.shown);
}

TEST_F(TaskTray, HostRestartReaddsAShownIconOnly) {
  tray.SetMode(1);
  fake.shown = false; // the host forgot it
  // Two adds: one from SetMode and one re-add after the restart, because mode 1 shows the icon.
  fake.Send(TTrayEvent::HostRestarted);
  EXPECT_TRUE(fake.shown);
  EXPECT_EQ(fake.adds, 2);

  tray.SetMode(0);
  fake.Send(TTrayEvent::HostRestarted);
  EXPECT_FALSE(fake.shown);
}

TEST_F(TaskTray, ActivateRestoresAndMenuOpensOnlyWhenSet) {
  tray.SetMode(2);
  Poll(false);
  Poll(true);
  ASSERT_FALSE(window.button);
  fake.Send(TTrayEvent::Activate);
  EXPECT_TRUE(window.button);
  EXPECT_EQ(window.restores, 1);

  // Without a popup menu set, a menu event opens nothing.
  fake.Send(TTrayEvent::Menu);
  EXPECT_EQ(fake.popups, 0);
  int shows = 0;
  tray.SetPopupMenu({{Sjis("表示"), [&] { ++shows; }}});
  fake.Send(TTrayEvent::Menu);
  EXPECT_EQ(fake.popups, 1);
  // The fake keeps the items passed to SetPopupMenu, so running one calls the lambda given here.
  fake.menu[0].action();
  EXPECT_EQ(shows, 1);
}

TEST_F(TaskTray, DestroyingTheTrayRemovesTheIcon) {
  TFakeTray fakeTray;
  {
    TTaskTray shortLived(fakeTray, window, false);
    shortLived.SetMode(1);
    EXPECT_TRUE(fakeTray.shown);
  }
  EXPECT_FALSE(fakeTray.shown);
}

// At most 63 bytes are kept, and a two-byte character is never split. With 62 bytes plus a
// two-byte character the text would end at 64, so it is dropped. With 61 plus two it ends at
// exactly 63 and stays, and the trailing b is cut.
TEST(TrayTipText, CutAt63BytesOnACharacterBoundary) {
  const std::string ascii(70, 'a');
  EXPECT_EQ(TrayTip(ascii), std::string(63, 'a'));
  const std::string kana = std::string(62, 'a') + Sjis("あ") + "b"; // the two-byte character would end at 64
  EXPECT_EQ(TrayTip(kana), std::string(62, 'a'));
  const std::string fits = std::string(61, 'a') + Sjis("あ") + "b";
  EXPECT_EQ(TrayTip(fits), std::string(61, 'a') + Sjis("あ"));
  EXPECT_EQ(TrayTip("short"), "short");
}

TEST_F(TaskTray, TipIsTheApplicationTitle) {
  tray.SetMode(1);
  // The tip is the "Demo" title set in SetUp.
  EXPECT_EQ(fake.tip, "Demo");
}

} // namespace
} // namespace vel
