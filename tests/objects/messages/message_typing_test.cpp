/*
 * Drives the typing clock of a message layout by calling Update with elapsed milliseconds, then
 * counts the characters shown. The fixture uses a 20000 x 4 area with size-2 characters, so each
 * single byte is 1 pixel wide and the text never wraps or pages. The tests cover the time per
 * character, wait tags, the step cap at speed zero, the order in which the speed is chosen, and
 * ShowAll.
 */
#include <gtest/gtest.h>

#include <string>

#include "objects/fake_text_slots.h"
#include "objects/messages/message_layout.h"

namespace vel {
namespace {

// Single-byte characters 1 pixel wide on one very long line: no wrapping, no paging.
class MessageTypingTest : public ::testing::Test {
protected:
  void SetUp() override {
    layout_.SetTextRect({0, 0, 20000, 4});
    // A single byte takes half the character size, so a size of 2 makes it 1 pixel wide.
    layout_.Values().charW = layout_.Values().charH = 2;
  }
  int32_t Shown() const { return layout_.Values().charsShown; }

  test::TBoxTextSlots slots_;
  TMessageLayout layout_;
};

// At speed 10, 35 ms types 3 characters and carries 5 ms over, so the next 5 ms types the fourth.
// 1000 ms then finishes all 8, after which the layout goes idle with the accumulator back at 0.
TEST_F(MessageTypingTest, EachUpdateTypesOneCharacterPerElapsedSpeed) {
  layout_.Values().defaultSpeed = 10;
  layout_.SetText("abcdefgh");
  layout_.Update(35);
  EXPECT_EQ(Shown(), 3);
  layout_.Update(5);
  EXPECT_EQ(Shown(), 4);
  layout_.Update(1000);
  EXPECT_EQ(Shown(), 8);
  EXPECT_EQ(layout_.Values().state, kTypingIdle);
  EXPECT_EQ(layout_.Values().timeAccumulator, 0);
}

// The first 10 ms types 'a', and the next 10 ms reaches the tag and starts a 100 ms wait. Two
// updates of 60 ms run the wait down to 0 without typing anything, and only then does 10 ms type
// 'b'.
TEST_F(MessageTypingTest, WaitTagPausesTypingForItsTime) {
  layout_.Values().defaultSpeed = 10;
  layout_.SetText("a[w,100]b");
  layout_.Update(10);
  EXPECT_EQ(Shown(), 1);
  layout_.Update(10);
  EXPECT_EQ(layout_.Values().waitMs, 100);
  layout_.Update(60);
  layout_.Update(60);
  EXPECT_EQ(Shown(), 1);
  EXPECT_EQ(layout_.Values().waitMs, 0);
  layout_.Update(10);
  EXPECT_EQ(Shown(), 2);
}

TEST_F(MessageTypingTest, SpeedZeroTypesAtMost4096StepsPerUpdate) {
  layout_.Values().defaultSpeed = 10;
  // "[spd,0]" sets speed 0: one Update types 4096 characters and the next types the remaining 904.
  layout_.SetText("[spd,0]" + std::string(5000, 'a'));
  layout_.Update(10);
  EXPECT_EQ(Shown(), 4096);
  layout_.Update(1);
  EXPECT_EQ(Shown(), 5000);
}

// The speed is chosen in this order: an override of 0 or more first, then the configured speed if
// the follow flag is set, then the default. A negative default gives 0, and at speed 0 SetText
// shows the whole text at once.
TEST_F(MessageTypingTest, SpeedComesFromOverrideThenConfigurationThenDefault) {
  layout_.Values().defaultSpeed = 50;
  EXPECT_EQ(layout_.EffectiveSpeed(), 50);
  layout_.ConfiguredSpeed = [] { return 7; };
  EXPECT_EQ(layout_.EffectiveSpeed(), 50);
  layout_.Values().followConfiguredSpeed = true;
  EXPECT_EQ(layout_.EffectiveSpeed(), 7);
  layout_.Values().speedOverride = 3;
  EXPECT_EQ(layout_.EffectiveSpeed(), 3);
  layout_.Values().speedOverride = -1;
  layout_.Values().followConfiguredSpeed = false;
  layout_.Values().defaultSpeed = -1;
  EXPECT_EQ(layout_.EffectiveSpeed(), 0);
  layout_.SetText("abc");
  EXPECT_EQ(Shown(), 3);
}

// ShowAll skips the 1000 ms wait. The auto-wait callback still fires once per character, including
// 'a' typed earlier, so it fires 3 times. noWait is not left set afterwards.
TEST_F(MessageTypingTest, ShowAllLaysOutTheRestWithoutWaits) {
  layout_.Values().defaultSpeed = 10;
  int32_t characterWaits = 0;
  layout_.Values().autoWait = true;
  layout_.OnAutoWait = [&](bool page) { characterWaits += !page; };
  layout_.SetText("a[w,1000]bc");
  layout_.Update(10);
  layout_.ShowAll();
  EXPECT_EQ(Shown(), 3);
  EXPECT_EQ(characterWaits, 3);
  EXPECT_EQ(layout_.Values().state, kTypingIdle);
  EXPECT_FALSE(layout_.Values().noWait);
}

} // namespace
} // namespace vel
