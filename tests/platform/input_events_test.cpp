/*
 * Tests the input event queue and the key state built from its events. The queue accepts pushes
 * from any thread, hands back everything pending through TakeAll and merges motion events that are
 * next to each other. The state applies events to a key table, folds sided modifiers into the
 * generic code and remembers presses until the next sample.
 */
#include "platform/input_events.h"

#include <gtest/gtest.h>

#include <thread>

namespace vel {
namespace {

using E = TInputEvent;

TEST(InputEventQueue, KeepsEachThreadsEventsInOrderWhileDrained) {
  TInputEventQueue queue;
  // Two threads push 5000 events each while the main thread drains the queue; each event's x
  // carries its sequence number within its thread.
  constexpr int kPerThread = 5000;
  auto pusher = [&queue](int key) {
    for (int i = 0; i < kPerThread; ++i)
      queue.Push(E{TInputEventKind::KeyDown, key, i});
  };
  std::thread first(pusher, 1);
  std::thread second(pusher, 2);
  std::vector<E> seen;
  while (seen.size() < 2 * kPerThread) {
    std::vector<E> taken = queue.TakeAll();
    seen.insert(seen.end(), taken.begin(), taken.end());
  }
  first.join();
  second.join();
  // Indexed by key, which is 1 or 2 here; each thread's x values must appear as 0, 1, 2 and so on,
  // in order.
  int next[3] = {0, 0, 0};
  for (const E& event : seen) {
    ASSERT_EQ(event.x, next[event.key]) << "thread " << event.key;
    ++next[event.key];
  }
  EXPECT_TRUE(queue.TakeAll().empty());
}

TEST(InputEventQueue, MergesOnlyBackToBackMotion) {
  TInputEventQueue queue;
  const E events[] = {E::Motion(1, 1), E::Motion(2, 2), E::ButtonDown(vk::LButton), E::Motion(3, 3)};
  queue.Push(events);
  queue.Push(E::Motion(4, 4));
  // Motion 1,1 gives way to the adjacent 2,2. Motion 3,3 and the separately pushed 4,4 also merge,
  // so merging spans Push calls.
  EXPECT_EQ(queue.TakeAll(), (std::vector<E>{E::Motion(2, 2), E::ButtonDown(vk::LButton), E::Motion(4, 4)}));
}

TEST(InputEventState, SidedModifiersHoldTheGenericCode) {
  TInputEventState state;
  state.Apply(E::KeyDown(vk::LShift));
  state.Apply(E::KeyDown(vk::RShift));
  state.Apply(E::KeyUp(vk::LShift));
  EXPECT_TRUE(state.IsDown(vk::Shift)) << "the right Shift is still held";
  EXPECT_FALSE(state.IsDown(vk::LShift));
  auto sample = state.SampleKeys();
  EXPECT_EQ(sample[vk::Shift], 1);
  // The sample reports both the generic Shift and the side that is still held.
  EXPECT_EQ(sample[vk::RShift], 1);

  state.Apply(E::KeyUp(vk::RShift));
  state.Apply(E::KeyDown(vk::Ctrl)); // synthesised input uses the generic code
  EXPECT_FALSE(state.IsDown(vk::Shift));
  EXPECT_TRUE(state.IsDown(vk::Ctrl));
  // A generic key down sets only the generic code, not either side.
  EXPECT_FALSE(state.IsDown(vk::LCtrl));
}

TEST(InputEventState, APressBetweenTwoSamplesIsSeenOnce) {
  TInputEventState state;
  state.Apply(E::KeyDown('A'));
  state.Apply(E::KeyUp('A'));
  state.Apply(E::ButtonDown(vk::LButton));
  state.Apply(E::ButtonUp(vk::LButton));
  EXPECT_FALSE(state.IsDown('A'));
  auto first = state.SampleKeys();
  // A press and release between samples still shows as 1 in the next sample, and that sample
  // clears it.
  EXPECT_EQ(first['A'], 1);
  EXPECT_EQ(first[vk::LButton], 1);
  auto second = state.SampleKeys();
  EXPECT_EQ(second['A'], 0);
  EXPECT_EQ(second[vk::LButton], 0);
}

TEST(InputEventState, IgnoresKeysOutsideTheTable) {
  TInputEventState state;
  // A negative code, one just past the table and a huge code are all dropped without effect.
  for (int key : {-1, vk::Count, 0x7FFFFFFF}) {
    state.Apply(E::KeyDown(key));
    EXPECT_FALSE(state.IsDown(key));
  }
  auto sample = state.SampleKeys();
  for (uint8_t entry : sample)
    EXPECT_EQ(entry, 0);
}

TEST(InputEventState, TracksPointerAndFocus) {
  TInputEventState state;
  // There is no pointer until a motion arrives, and the state starts active; coordinates outside
  // the window are kept as given.
  EXPECT_FALSE(state.Pointer());
  EXPECT_TRUE(state.Active());
  state.Apply(E::Motion(-5, 700));
  state.Apply(E::FocusLost());
  ASSERT_TRUE(state.Pointer());
  EXPECT_EQ(state.Pointer()->x, -5);
  EXPECT_EQ(state.Pointer()->y, 700);
  EXPECT_FALSE(state.Active());
  state.Apply(E::FocusGained());
  EXPECT_TRUE(state.Active());
}

} // namespace
} // namespace vel
