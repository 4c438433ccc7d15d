/*
 * Tests the hot-key list against a real input object driven by a test clock and an event queue.
 * The fixture installs its clock as the clock source for its lifetime. It holds keys by queuing
 * key-down events, stepping the clock past the input's reset lock and updating the input. It then
 * polls the list, flattening a hit into "action|label|parameter". The tests cover
 * first-binding-wins, polling order, disabling, clearing, and a saved record that reads back,
 * while cut or out-of-range records leave the loaded keys untouched.
 */
#include "script/interpreter/system_keys.h"

#include <gtest/gtest.h>

#include "base/stream.h"
#include "devices/input_state.h"
#include "platform/clock.h"
#include "platform/virtual_keys.h"

namespace vel {
namespace {

using E = TInputEvent;

// Fixed 640 by 480 window whose cursor calls do nothing; it only gives the input something to
// report against.
class TWindow final : public TInputWindow {
public:
  int32_t ClientWidth() const override { return 640; }
  int32_t ClientHeight() const override { return 480; }
  void SetCursorShown(bool) override {}
  void MoveCursor(int32_t, int32_t) override {}
};

// Hot keys over an input whose keys the test holds down.
class SystemKeys : public testing::Test {
protected:
  // From here on every clock read goes through clock_; the destructor unsets the source so it does
  // not outlive this fixture.
  SystemKeys() { SetClockSource(&clock_); }
  ~SystemKeys() override { SetClockSource(nullptr); }

  // Presses the keys in a frame after the input's start-up lock.
  void Hold(std::initializer_list<int32_t> keys) {
    for (int32_t key : keys) queue_.Push(E::KeyDown(key));
    // With the clock starting at 1000, the update runs at 1000 + ResetLockMs + 16, one 16 ms frame
    // past the lock, so the held keys are seen.
    clock_.Advance(TInput::ResetLockMs + 16);
    input_.Update();
  }
  std::string PolledAction() {
    const std::optional<THotKeyHit> hit = keys.Poll();
    // "none" stands for no hit, so each test compares a single string in both cases.
    return hit ? hit->action + "|" + hit->label + "|" + hit->parameter : "none";
  }

  TTestClock clock_{1000};
  TWindow window_;
  TInputEventQueue queue_;
  TInput input_{window_, queue_};

public:
  TVelSystemKey keys{&input_};
};

TEST_F(SystemKeys, TheFirstBindingOfACodeWinsAndKeysArePolledInTheOrderAdded) {
  keys.Add({'B', "labelB", "menu", "2", {}});
  keys.Add({'A', "labelA", "click", "1", {}});
  keys.Add({'B', "other", "exit", "3", {}});
  Hold({'A', 'B'});
  // Both A and B are held, yet the hit is B's first binding, because B was added before A and
  // before its second binding.
  EXPECT_EQ(PolledAction(), "menu|labelB|2");
  keys.Remove('B');
  // Three bindings were added and one is left, so Remove drops every binding with that code.
  EXPECT_EQ(PolledAction(), "click|labelA|1");
  ASSERT_EQ(keys.Keys().size(), 1u);
}

TEST_F(SystemKeys, ADisabledListReportsNothingUntilClearedOrEnabled) {
  keys.Add({'A', "", "click", "0", {}});
  Hold({'A'});
  keys.SetDisabled(true);
  EXPECT_EQ(PolledAction(), "none") << "a held key is not reported while disabled";
  keys.SetDisabled(false);
  EXPECT_EQ(PolledAction(), "click||0");
  keys.SetDisabled(true);
  keys.Clear();
  // Clear also resets the disabled flag.
  EXPECT_FALSE(keys.Disabled());
  EXPECT_TRUE(keys.Keys().empty());
  EXPECT_EQ(TVelSystemKey(nullptr).Poll(), std::nullopt) << "no input device, no key";
}

TEST_F(SystemKeys, TheRecordReadsBackAndABadOneLeavesTheKeysAlone) {
  // 65537 does not fit in 16 bits, so reading it back shows the whole code survives the record.
  keys.Add({65537, "@@label", "custom", "4", "four"});
  keys.Add({27, "", "menu", "0", {}});
  keys.SetDisabled(true);
  TMemoryStream record;
  ASSERT_TRUE(keys.SaveToStream(record));

  TVelSystemKey loaded(nullptr);
  record.SetPosition(0);
  ASSERT_TRUE(loaded.LoadFromStream(record));
  EXPECT_TRUE(loaded.Disabled());
  ASSERT_EQ(loaded.Keys().size(), 2u);
  EXPECT_EQ(loaded.Keys()[0].code, 65537);
  EXPECT_EQ(loaded.Keys()[0].label, "@@label");
  EXPECT_EQ(loaded.Keys()[0].extra, "four");
  EXPECT_EQ(loaded.Keys()[1].action, "menu");

  TMemoryStream cut;
  // The full record minus its last byte.
  cut.WriteBuffer(record.Memory(), size_t(record.Size() - 1));
  TMemoryStream huge;
  huge.WriteU8(0);
  // A zero byte followed by a count one past MaxKeys; the next stream holds the same byte with a
  // count of -1.
  huge.WriteI32(TVelSystemKey::MaxKeys + 1);
  TMemoryStream negative;
  negative.WriteU8(0);
  negative.WriteI32(-1);
  for (TMemoryStream* bad : {&cut, &huge, &negative}) {
    bad->SetPosition(0);
    EXPECT_FALSE(keys.LoadFromStream(*bad));
    // After each failed load the two keys loaded earlier are still there.
    EXPECT_EQ(keys.Keys().size(), 2u);
  }
}

} // namespace
} // namespace vel
