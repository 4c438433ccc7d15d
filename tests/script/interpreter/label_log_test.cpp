/*
 * Tests TLabelLog, a case-insensitive table from string keys to an int32 that reads -1 for unknown
 * keys, and the two recorders that write into it. SetMaxLine stores a value only when it is higher
 * than the stored one, unless forced, and returns whether it stored. RecordReadLine passes that
 * result on as "this line was unread". TFileRecorder uses the same table as a per-file counter for
 * names that match its lowercase patterns. The log and the recorder both save to and load from
 * TMemoryStream.
 */
#include "script/interpreter/label_log.h"

#include "base/stream.h"
#include "platform/sjis.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vel {
namespace {

TEST(LabelLog, KeepsTheHighestLineUnlessForced) {
  TLabelLog log;
  EXPECT_EQ(log.GetMaxLine("start.s@@top"), -1);
  EXPECT_TRUE(log.SetMaxLine("start.s@@top", 0)) << "a new label's first line is stored";
  EXPECT_EQ(log.GetMaxLine("start.s@@top"), 0);
  EXPECT_TRUE(log.SetMaxLine("start.s@@top", 5));
  // A lower value and an equal value both return false and store nothing.
  EXPECT_FALSE(log.SetMaxLine("start.s@@top", 3));
  EXPECT_FALSE(log.SetMaxLine("start.s@@top", 5));
  // Keys compare without case, so any spelling reads the stored 5.
  EXPECT_EQ(log.GetMaxLine("START.S@@Top"), 5);
  // With the force flag, the value may go down.
  EXPECT_TRUE(log.SetMaxLine("start.s@@top", 3, true));
  EXPECT_EQ(log.GetMaxLine("start.s@@top"), 3);
  EXPECT_TRUE(log.SetMaxLine("big", INT32_MAX, true));
  EXPECT_EQ(log.GetMaxLine("big"), INT32_MAX);
  // A write under another spelling of a key is seen under every spelling.
  EXPECT_EQ(log.GetMaxLine("start.s@@top"), 3);
  EXPECT_TRUE(log.SetMaxLine("START.S@@TOP", 9));
  EXPECT_EQ(log.GetMaxLine("start.s@@top"), 9);
  // Clear drops every key, so reads fall back to -1.
  log.Clear();
  EXPECT_EQ(log.GetMaxLine("start.s@@top"), -1);
}

TEST(LabelLog, SavesAndLoadsItsTable) {
  TLabelLog log;
  log.SetMaxLine("a.s@@one", 7);
  // 16777215 (2^24 - 1) is the largest count the file recorder keeps; see the clamping test below.
  log.SetMaxLine("bgm\\title.ogg", 16777215);
  TMemoryStream stream;
  ASSERT_TRUE(log.SaveToStream(&stream));
  stream.SetPosition(0);
  TLabelLog loaded;
  // The "stale" entry must be gone after the load, so loading replaces the table rather than
  // merging into it.
  loaded.SetMaxLine("stale", 1);
  ASSERT_TRUE(loaded.LoadFromStream(&stream));
  EXPECT_EQ(loaded.GetMaxLine("A.S@@ONE"), 7);
  EXPECT_EQ(loaded.GetMaxLine("bgm\\title.ogg"), 16777215);
  EXPECT_EQ(loaded.GetMaxLine("stale"), -1);
}

TEST(ReadLineRecorder, RecordsNewLinesUnlessSuspended) {
  TLabelLog log;
  // With the last argument true, nothing is stored and the call returns false.
  EXPECT_FALSE(RecordReadLine(log, "a.s@@x", 4, true));
  EXPECT_EQ(log.GetMaxLine("a.s@@x"), -1);
  EXPECT_TRUE(RecordReadLine(log, "a.s@@x", 4, false)) << "unread: read-skip stops here";
  EXPECT_FALSE(RecordReadLine(log, "a.s@@x", 2, false)) << "already read";
  EXPECT_EQ(log.GetMaxLine("a.s@@x"), 4);
}

TEST(ReadFileRecorder, CountsWatchedFilesOutsideTheSystemFolder) {
  TFileRecorder recorder;
  recorder.AddPattern("BGM\\");
  recorder.AddPattern(".png");
  struct TCase {
    const char* file;
    int32_t count;
  };
  // A file counts when it contains a pattern without regard to case, as "cg\\ev01.PNG" against
  // ".png" does. Files under a leading system folder of any case are not counted.
  // "data\\system\\x.png" still counts because system is not its first folder. Unmatched files
  // stay at -1.
  const TCase cases[] = {
      {"BGM\\Title.ogg", 1},       {"cg\\ev01.PNG", 1},     {"se\\click.wav", -1},
      {"System\\BGM\\menu.ogg", -1}, {"system\\x.png", -1}, {"data\\system\\x.png", 1},
  };
  TLabelLog log;
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.file);
    recorder.Record(log, c.file);
    EXPECT_EQ(log.GetMaxLine(c.file), c.count);
  }
  // A second record under another spelling raises the shared count from 1 to 2.
  recorder.Record(log, "bgm\\title.ogg");
  EXPECT_EQ(log.GetMaxLine("BGM\\Title.ogg"), 2);

  recorder.SetSuspended(true);
  // While suspended, Record leaves the count at 2.
  recorder.Record(log, "bgm\\title.ogg");
  EXPECT_EQ(log.GetMaxLine("bgm\\title.ogg"), 2);
}

TEST(ReadFileRecorder, KeepsTheCountWithinOneTo16777215) {
  TFileRecorder recorder;
  recorder.AddPattern("bgm");
  TLabelLog log;
  const std::pair<int32_t, int32_t> cases[] = {
      {16777214, 16777215}, {16777215, 16777215}, {INT32_MAX, 16777215}, {-5, 1}, {INT32_MIN, 1}};
  // Each case forces a stored value and records once. The count rises by one and is clamped to
  // 1..16777215: 16777214 reaches the cap, INT32_MAX stays at the cap without wrapping, and any
  // negative becomes 1.
  for (const auto& [stored, expected] : cases) {
    log.SetMaxLine("bgm.ogg", stored, true);
    recorder.Record(log, "bgm.ogg");
    EXPECT_EQ(log.GetMaxLine("bgm.ogg"), expected) << stored;
  }
}

TEST(ReadFileRecorder, PatternsAreLowerCasedCutAndLimitedTo64) {
  TFileRecorder recorder;
  // A pattern of 20 letters is lowercased and cut to its first 15 bytes.
  recorder.AddPattern("ABCDEFGHIJKLMNOPQRST");
  EXPECT_EQ(recorder.Patterns()[0], "abcdefghijklmno");
  const std::string kana = Sjis("あ");
  // 14 single bytes plus one two-byte character make 16 bytes. Cutting at 15 would split the
  // character, so only the 14 x's are kept.
  recorder.AddPattern(std::string(14, 'x') + kana);
  EXPECT_EQ(recorder.Patterns()[1], std::string(14, 'x')) << "a two-byte character is not split";

  // Slots 2 to 63 fill the table to 64, so "dropped" finds no room.
  for (int i = 2; i < 64; ++i) recorder.AddPattern("p" + std::to_string(i));
  recorder.AddPattern("dropped");
  EXPECT_EQ(recorder.Patterns()[63], "p63");
  EXPECT_EQ(std::count(recorder.Patterns().begin(), recorder.Patterns().end(), "dropped"), 0);

  // The table is full, so a second "p5" is not added either.
  recorder.AddPattern("p5");
  EXPECT_EQ(std::count(recorder.Patterns().begin(), recorder.Patterns().end(), "p5"), 1) << "full: nothing added";
  recorder.RemovePattern("p5");
  recorder.AddPattern("again");
  // RemovePattern empties slot 5 and the next AddPattern reuses it rather than appending.
  EXPECT_EQ(recorder.Patterns()[5], "again") << "the first empty slot is reused";

  recorder.SetSuspended(true);
  // Reset clears both the suspended flag and every pattern slot.
  recorder.Reset();
  EXPECT_FALSE(recorder.Suspended());
  for (const std::string& pattern : recorder.Patterns()) EXPECT_EQ(pattern, "");
}

TEST(ReadFileRecorder, SavesA1025ByteBlock) {
  TFileRecorder recorder;
  recorder.AddPattern("voice\\");
  recorder.AddPattern("bgm");
  recorder.RemovePattern("voice\\");
  recorder.SetSuspended(true);
  TMemoryStream stream;
  recorder.SaveToStream(stream);
  // One suspended byte and 64 slots of 16 bytes give 1025 bytes. Each slot is a length byte
  // followed by up to 15 bytes, zero-padded, which is why patterns are cut at 15.
  ASSERT_EQ(stream.Size(), 1025);
  const std::string bytes(reinterpret_cast<const char*>(stream.Memory()), 1025);
  EXPECT_EQ(bytes[0], 1);
  // The removed "voice\\" leaves slot 0 all zeros, so "bgm" stays in slot 1 and its length byte is
  // 3.
  EXPECT_EQ(bytes.substr(1, 16), std::string(16, '\0'));
  EXPECT_EQ(bytes.substr(17, 16), std::string("\3bgm") + std::string(12, '\0'));

  stream.SetPosition(0);
  TFileRecorder loaded;
  ASSERT_TRUE(loaded.LoadFromStream(stream));
  EXPECT_TRUE(loaded.Suspended());
  EXPECT_EQ(loaded.Patterns(), recorder.Patterns());

  TMemoryStream shortBlock(bytes.data(), 1024);
  TFileRecorder untouched;
  // One byte short of the block, the load fails and the fresh recorder stays unsuspended.
  EXPECT_FALSE(untouched.LoadFromStream(shortBlock));
  EXPECT_FALSE(untouched.Suspended());
}

} // namespace
} // namespace vel
