/*
 * Tests the interpreter's saved-state records. A TScriptThread holds TScriptRoutine entries, and
 * each routine holds a list of TScriptBlock entries plus scope names, a wait state, counters and
 * labels. FillBlock and FillThread give every field a distinct value built from a tag, so any
 * field saved, loaded or reset out of order shows up as a mismatch. The tests cover the block byte
 * layout, round trips, reuse after deletion, rejection of null, short or out-of-range streams, and
 * the list and search helpers.
 */
#include "script/interpreter/script_records.h"

#include "base/stream.h"
#include "base/stream_string.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

void FillBlock(TScriptBlock& b, const std::string& tag, ScriptBlockKind kind) {
  b.FileName = tag + ".s";
  b.Kind = kind;
  b.Label = "@@" + tag;
  // Derived from the tag length: "top" gives 21 and "if" gives 14.
  b.LineOffset = static_cast<int32_t>(tag.size()) * 7;
  // A negative value checks that the column survives as a signed field.
  b.Column = -3;
  b.Value1 = tag + "v1";
  b.Value2 = tag + "v2";
  for (size_t i = 0; i < b.Reserved.size(); ++i) b.Reserved[i] = tag + "r" + std::to_string(i);
}

void ExpectSameBlock(const TScriptBlock& a, const TScriptBlock& b) {
  EXPECT_EQ(a.FileName, b.FileName);
  EXPECT_EQ(a.Kind, b.Kind);
  EXPECT_EQ(a.Label, b.Label);
  EXPECT_EQ(a.LineOffset, b.LineOffset);
  EXPECT_EQ(a.Column, b.Column);
  EXPECT_EQ(a.Value1, b.Value1);
  EXPECT_EQ(a.Value2, b.Value2);
  EXPECT_EQ(a.Reserved, b.Reserved);
}

// Three routines; the middle one holds its entry block and two open blocks.
void FillThread(TScriptThread& thread) {
  const char* names[] = {"top", "mid", "last"};
  for (int r = 0; r < 3; ++r) {
    TScriptRoutine* routine = thread.AddNew();
    FillBlock(*routine->AddNew(), names[r], ScriptBlockKind::RoutineEntry);
    if (r == 1) {
      FillBlock(*routine->AddNew(), "if", ScriptBlockKind::IfRunning);
      FillBlock(*routine->AddNew(), "for", ScriptBlockKind::ForContinuing);
    }
    for (int i = 0; i < TScriptRoutine::kScopeCount; ++i) routine->Scope[i] = names[r] + std::to_string(i);
    // Wait states 1, 5 and 9 all lie within the range the loader accepts; 10 loads and 11 fails
    // below.
    routine->WaitState = static_cast<ScriptWaitState>(r * 4 + 1);
    // Counters -1, -2 and -3 check that negative values survive.
    routine->Counter = -1 - r;
    routine->Counter2 = 1000 * r;
    routine->ClickLabel = std::string("@@click") + names[r];
    routine->SoundChannel = 5 + r;
    routine->EventLabel = std::string("@@event") + names[r];
    routine->EventNote = std::string("note") + names[r];
  }
}

std::vector<uint8_t> SavedThread() {
  TScriptThread thread;
  FillThread(thread);
  TMemoryStream s;
  EXPECT_TRUE(thread.SaveToStream(&s));
  return s.Bytes();
}

TEST(ScriptRecords, ThreadRoundTripsEveryFieldInOrder) {
  TScriptThread original;
  FillThread(original);
  TMemoryStream s;
  ASSERT_TRUE(original.SaveToStream(&s));
  const int64_t saved = s.Size();

  TScriptThread loaded;
  // The routine added here must not survive the load, since Count is expected to be exactly 3.
  loaded.AddNew();  // replaced by the load
  s.SetPosition(0);
  ASSERT_TRUE(loaded.LoadFromStream(&s));
  // The load consumes exactly the bytes the save wrote, with nothing left over and nothing read
  // past.
  EXPECT_EQ(s.Position(), saved);
  ASSERT_EQ(loaded.Count(), 3);
  for (int r = 0; r < 3; ++r) {
    const TScriptRoutine& a = *original.Routine(r);
    const TScriptRoutine& b = *loaded.Routine(r);
    ASSERT_EQ(b.Count(), a.Count());
    for (int i = 0; i < a.Count(); ++i) ExpectSameBlock(*a.Block(i), *b.Block(i));
    EXPECT_EQ(a.Scope, b.Scope);
    EXPECT_EQ(a.WaitState, b.WaitState);
    EXPECT_EQ(a.Counter, b.Counter);
    EXPECT_EQ(a.Counter2, b.Counter2);
    EXPECT_EQ(a.ClickLabel, b.ClickLabel);
    EXPECT_EQ(a.SoundChannel, b.SoundChannel);
    EXPECT_EQ(a.EventLabel, b.EventLabel);
    EXPECT_EQ(a.EventNote, b.EventNote);
  }
  EXPECT_EQ(loaded.Routine(1)->Count(), 3);

  TMemoryStream again;
  ASSERT_TRUE(loaded.SaveToStream(&again));
  // Saving the loaded thread must give identical bytes, so no field is lost or reordered.
  EXPECT_EQ(again.Bytes(), s.Bytes());
}

// Records deleted by every route and added again must be as new: no field of
// a former routine or block may leak into the next one.
TEST(ScriptRecords, RecordsAddedAfterDeletionsAreEmpty) {
  TScriptThread fresh;
  // The reference is three routines, each with one default block.
  for (int r = 0; r < 3; ++r) fresh.AddNew()->AddNew();
  TMemoryStream expected;
  ASSERT_TRUE(fresh.SaveToStream(&expected));

  TScriptThread thread;
  FillThread(thread);
  // Removes records by every route: TruncateTo and DeleteLast on a routine and on the thread, then
  // Clear, a refill and another Clear.
  ASSERT_TRUE(thread.Routine(1)->TruncateTo(0));
  thread.Routine(1)->DeleteLast();
  ASSERT_TRUE(thread.TruncateTo(1));
  thread.DeleteLast();
  thread.Clear();
  FillThread(thread);
  thread.Clear();
  for (int r = 0; r < 3; ++r) thread.AddNew()->AddNew();
  TMemoryStream reused;
  ASSERT_TRUE(thread.SaveToStream(&reused));
  // Identical bytes show that recycled routines and blocks come back fully reset.
  EXPECT_EQ(reused.Bytes(), expected.Bytes());
}

TEST(ScriptRecords, BlockStreamLayoutIsFixed) {
  TScriptBlock b;
  b.FileName = "a";
  b.Kind = ScriptBlockKind::RoutineEntry;
  b.Label = "L";
  b.LineOffset = 0x01020304;
  b.Column = -1;
  b.Value1 = "x";
  TMemoryStream s;
  ASSERT_TRUE(b.SaveToStream(&s));
  // Strings are a 2-byte little-endian length then their bytes, as in {1,0,'a'}. The kind is one
  // byte, 11 for RoutineEntry. LineOffset 0x01020304 appears as 4,3,2,1 and Column -1 as four 0xFF
  // bytes. Then come Value1 "x" and seven empty strings for Value2 and the Reserved strings.
  std::vector<uint8_t> expected = {1, 0, 'a', 11, 1, 0, 'L', 4, 3, 2, 1, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 'x'};
  for (int i = 0; i < 7; ++i) expected.insert(expected.end(), {0, 0});
  EXPECT_EQ(s.Bytes(), expected);
}

TEST(ScriptRecords, AbsentStreamFails) {
  TScriptThread thread;
  FillThread(thread);
  EXPECT_FALSE(thread.SaveToStream(nullptr));
  EXPECT_FALSE(thread.LoadFromStream(nullptr));
  // Loading from a null stream fails and leaves the thread with no routines, not the three it had.
  EXPECT_EQ(thread.Count(), 0);
}

TEST(ScriptRecords, EveryTruncationOfASavedThreadFailsToLoad) {
  const std::vector<uint8_t> bytes = SavedThread();
  // Every proper prefix, from 0 bytes to one short of the whole, must be rejected.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    TMemoryStream s(bytes.data(), cut);
    TScriptThread thread;
    EXPECT_FALSE(thread.LoadFromStream(&s)) << "cut at " << cut;
  }
}

TEST(ScriptRecords, BadCountsAndOutOfRangeBytesFailToLoad) {
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // One routine without blocks: count 1, blocks count 0, 16 empty scope names, then the fields.
  auto routine = [](uint8_t waitState) {
    TMemoryStream s;
    // A routine count of 1, then a block count of 0 for that routine.
    s.WriteI32(1);
    s.WriteI32(0);
    for (int i = 0; i < 16; ++i) WriteStreamString(&s, "");
    s.WriteU8(waitState);
    s.WriteI32(0);
    s.WriteI32(0);
    WriteStreamString(&s, "");
    s.WriteI32(0);
    WriteStreamString(&s, "");
    WriteStreamString(&s, "");
    return s.Bytes();
  };
  auto block = [](uint8_t kind) {
    TMemoryStream s;
    s.WriteI32(1);
    WriteStreamString(&s, "f");
    s.WriteU8(kind);
    WriteStreamString(&s, "l");
    s.WriteI32(0);
    s.WriteI32(0);
    for (int i = 0; i < 8; ++i) WriteStreamString(&s, "");
    return s.Bytes();
  };
  {
    // Wait state 10 and block kind 11 load, so the cases below are the first values out of range.
    TMemoryStream good(routine(10));
    TScriptThread thread;
    ASSERT_TRUE(thread.LoadFromStream(&good));
    TMemoryStream goodBlock(block(11));
    TScriptRoutineBase blocks;
    ASSERT_TRUE(blocks.LoadFromStream(&goodBlock));
  }

  // 0x40000000 is a little-endian count of 1073741824 routines with no bytes behind it.
  const Case threadCases[] = {
      {"negative count", {0xFF, 0xFF, 0xFF, 0xFF}},
      {"count beyond the stream", {0x00, 0x00, 0x00, 0x40}},
      {"wait state 11", routine(11)},
      {"wait state 255", routine(255)},
  };
  for (const Case& c : threadCases) {
    TMemoryStream s(c.bytes);
    TScriptThread thread;
    EXPECT_FALSE(thread.LoadFromStream(&s)) << c.what;
  }
  // Kind 11 was accepted above; 12 and 200 lie past it and must fail.
  for (uint8_t kind : {12, 200}) {
    TMemoryStream s(block(kind));
    TScriptRoutineBase blocks;
    EXPECT_FALSE(blocks.LoadFromStream(&s)) << "block kind " << int(kind);
  }
}

TEST(ScriptRecords, ListOperations) {
  TScriptRoutine routine;
  // TruncateTo(i) keeps indices 0..i and fails unless i names an existing block, so it fails on an
  // empty routine, on -1 and on 1 when only index 0 exists.
  EXPECT_FALSE(routine.TruncateTo(0));  // empty
  routine.AddNew()->Kind = ScriptBlockKind::RoutineEntry;
  EXPECT_TRUE(routine.TruncateTo(0));
  EXPECT_EQ(routine.Count(), 1);
  EXPECT_FALSE(routine.TruncateTo(-1));
  EXPECT_FALSE(routine.TruncateTo(1));

  routine.AddNew()->Kind = ScriptBlockKind::IfRunning;
  routine.AddNew()->Kind = ScriptBlockKind::ForRunning;
  routine.AddNew()->Kind = ScriptBlockKind::IfRunning;
  // Two blocks match; the higher index, 3, is returned.
  EXPECT_EQ(routine.FindBlockByKind(ScriptBlockKind::IfRunning), 3);
  EXPECT_EQ(routine.FindBlockByKind(ScriptBlockKind::CaseRunning), -1);
  EXPECT_EQ(routine.Item(4), nullptr);
  EXPECT_EQ(routine.Item(-1), nullptr);
  EXPECT_FALSE(routine.Delete(4));
  EXPECT_TRUE(routine.Delete(1));
  EXPECT_EQ(routine.Block(1)->Kind, ScriptBlockKind::ForRunning);
  // After Delete(1) the list is RoutineEntry, ForRunning, IfRunning, so TruncateTo(1) leaves
  // ForRunning last.
  EXPECT_TRUE(routine.TruncateTo(1));
  EXPECT_EQ(routine.LastBlock()->Kind, ScriptBlockKind::ForRunning);

  routine.Scope[0] = "a";
  routine.WaitState = ScriptWaitState::Stop;
  routine.ClearScope();
  EXPECT_EQ(routine.Scope[0], "");
  // ClearScope empties the scope names but keeps the wait state.
  EXPECT_EQ(routine.WaitState, ScriptWaitState::Stop);
  routine.Clear();
  EXPECT_EQ(routine.Count(), 0);
  // Clear also resets the wait state to Run.
  EXPECT_EQ(routine.WaitState, ScriptWaitState::Run);
  EXPECT_EQ(routine.Last(), nullptr);
  // The test only requires DeleteLast on an empty routine to return.
  routine.DeleteLast();
}

TEST(ScriptRecords, FindRoutineByLabelTakesTheTopmostAndIgnoresCase) {
  TScriptThread thread;
  thread.AddNew()->AddNew()->Label = "@@Sub";
  thread.AddNew();  // no blocks: passed over
  thread.AddNew()->AddNew()->Label = "@@SUB";
  thread.AddNew()->AddNew()->Label = "@@other";
  // Labels match without case. The highest matching index, 2, wins, and routine 1 with no blocks
  // is passed over.
  EXPECT_EQ(thread.FindRoutineByLabel("@@sub"), 2);
  EXPECT_EQ(thread.FindRoutineByLabel("@@none"), -1);
  EXPECT_TRUE(thread.TruncateTo(1));
  // After TruncateTo(1) only routines 0 and 1 remain, so the match falls back to 0.
  EXPECT_EQ(thread.FindRoutineByLabel("@@sub"), 0);
}

} // namespace
} // namespace vel
