/*
 * Tests a per-kind byte budget through tickets that reserve, resize and release bytes against a
 * limit, along with the per-thread refusal counter, the relief callback and the switch that forces
 * a chosen reservation to fail. Each test starts with exactly 1000 bytes of room for sound samples
 * above what is already in use. Teardown restores the limit, relief and failure switch so tests do
 * not affect one another.
 */
#include "base/budget.h"

#include <gtest/gtest.h>

#include <thread>

namespace vel {
namespace {

constexpr TBudgetKind kKind = TBudgetKind::SoundSamples;

class BudgetTest : public ::testing::Test {
protected:
  void SetUp() override { SetBudgetLimit(kKind, BudgetInUse(kKind) + 1000); }
  void TearDown() override {
    SetBudgetLimit(kKind, kSoundBudgetBytes);
    SetBudgetRelief(kKind, nullptr);
    FailNthReservation(0);
  }
};

TEST_F(BudgetTest, AGrowthThatDoesNotFitKeepsWhatWasHeld) {
  const int64_t before = BudgetInUse(kKind);
  TBudgetTicket ticket(kKind);
  ASSERT_TRUE(ticket.Reset(600));
  // Growing from 600 to 1200 needs 600 more, but only 400 of the 1000 remain, so the ticket stays
  // at 600.
  EXPECT_FALSE(ticket.Reset(1200));
  EXPECT_EQ(ticket.Bytes(), 600);
  EXPECT_EQ(BudgetInUse(kKind), before + 600);
  // A growth only needs room for the difference.
  EXPECT_TRUE(ticket.Reset(1000));
  EXPECT_TRUE(ticket.Reset(100));
  EXPECT_EQ(BudgetInUse(kKind), before + 100);
  TBudgetTicket moved(std::move(ticket));
  EXPECT_EQ(moved.Bytes(), 100);
  moved.Release();
  EXPECT_EQ(BudgetInUse(kKind), before);
}

TEST_F(BudgetTest, RefusalsAreCountedOnTheThreadThatMetThem) {
  const int64_t before = BudgetRefusalsOnThisThread();
  TBudgetTicket ticket(kKind);
  ASSERT_TRUE(ticket.Reset(600));
  // With 600 held, 400 is exactly the room left, so it is allowed and no refusal is counted.
  EXPECT_TRUE(BudgetAllows(kKind, 400));
  EXPECT_EQ(BudgetRefusalsOnThisThread(), before);
  EXPECT_FALSE(ticket.Reset(1200));
  EXPECT_FALSE(BudgetAllows(kKind, 500));
  // The next reservation fails even though 700 needs only 100 more, making three refusals with the
  // two above.
  FailNthReservation(1);
  EXPECT_FALSE(ticket.Reset(700));
  EXPECT_EQ(BudgetRefusalsOnThisThread(), before + 3);
  std::thread([] { EXPECT_FALSE(BudgetAllows(kKind, 5000)); }).join();
  EXPECT_EQ(BudgetRefusalsOnThisThread(), before + 3);
}

TEST_F(BudgetTest, ACopyThatDoesNotFitThrowsAndLeavesTheTargetAsItWas) {
  TBudgetTicket a(kKind), b(kKind);
  ASSERT_TRUE(a.Reset(600));
  ASSERT_TRUE(b.Reset(100));
  // b would need 500 more, but the 600 and 100 already held leave only 300 of room.
  EXPECT_THROW(b = a, std::bad_alloc);
  EXPECT_EQ(b.Bytes(), 100);
}

TEST_F(BudgetTest, ReliefRunsOnceBeforeARefusal) {
  TBudgetTicket idle(kKind);
  ASSERT_TRUE(idle.Reset(900));
  int calls = 0;
  SetBudgetRelief(kKind, [&] {
    ++calls;
    idle.Release();
  });
  TBudgetTicket wanted(kKind);
  // Only 100 of room is left beside idle's 900, so relief runs once and frees it, and the 500 then
  // fits.
  EXPECT_TRUE(wanted.Reset(500));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(wanted.Reset(5000));
  EXPECT_EQ(calls, 2);
}

TEST_F(BudgetTest, TheNthReservationFailsWhateverItsSize) {
  FailNthReservation(2);
  TBudgetTicket first(kKind), second(kKind), third(kKind);
  EXPECT_TRUE(first.Reset(1));
  EXPECT_FALSE(second.Reset(1));
  EXPECT_TRUE(third.Reset(1));
  FailNthReservation(1);
  EXPECT_FALSE(BudgetAllows(TBudgetKind::ScriptText, 1));
  EXPECT_TRUE(BudgetAllows(TBudgetKind::ScriptText, kScriptTextBudgetBytes));
  EXPECT_FALSE(BudgetAllows(TBudgetKind::ScriptText, kScriptTextBudgetBytes + 1));
}

} // namespace
} // namespace vel
