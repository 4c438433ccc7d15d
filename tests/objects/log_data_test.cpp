/*
 * Tests the message backlog ring kept by TVelLogData: adding past its 256-entry capacity, reading
 * indexes outside the stored range, cutting trailing line-break tags on add, reducing markup to
 * plain text, saving to and loading from a stream with damaged records refused, and mapping
 * speaker names to voice groups. Each test builds its own log. The last test changes the global
 * SystemConfig actor names and puts the saved copy back at its end.
 */
#include "base/stream.h"
#include "base/system_data.h"
#include "objects/log_data.h"
#include "platform/sjis.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

// Fills the arguments the tests do not vary: AGC level 3 and zero for the two numbers after the
// volume. The voice file comes from the name, so a nameless entry has no voice, and name "n5"
// gives "n5.ogg".
void AddText(TVelLogData& log, const std::string& text, const std::string& name = "", int32_t volume = 255) {
  log.Add(text, name, 3, volume, 0, 0, name.empty() ? "" : name + ".ogg");
}

TEST(LogData, RingKeepsTheNewest256Entries) {
  TVelLogData log;
  // The 257th add (i = 256, volume 256 % 256 = 0) overwrites the slot that held "t0", so the write
  // position wraps to 257 - 256 = 1.
  for (int i = 0; i < 257; ++i) AddText(log, "t" + std::to_string(i), "n" + std::to_string(i), i % 256);
  EXPECT_EQ(log.Count(), 256);
  EXPECT_EQ(log.Position(), 1);
  // Index 0 is the newest entry and higher indexes go back in age, so index 255 is the oldest one
  // kept.
  EXPECT_EQ(log.GetText(0), "t256");
  EXPECT_EQ(log.GetName(0), "n256");
  EXPECT_EQ(log.GetVoice(0), "n256.ogg");
  EXPECT_EQ(log.GetVoiceVolume(0), 0);
  EXPECT_EQ(log.GetVoiceAGCLevel(0), 3);
  EXPECT_EQ(log.GetText(255), "t1");  // "t0" was overwritten
  // Past the count: empty texts and zero numbers.
  EXPECT_EQ(log.GetText(256), "");
  // A negative index reads the same way as one past the count.
  EXPECT_EQ(log.GetVoiceVolume(-1), 0);

  // Empty text is not logged, so the newest entry is still "t256".
  log.Add("", "ignored", 0, 0, 0, 0, "");
  EXPECT_EQ(log.GetText(0), "t256");
  log.Clear();
  EXPECT_EQ(log.Count(), 0);
  EXPECT_EQ(log.GetText(0), "");
}

TEST(LogData, TrailingLineBreakTagsAreCut) {
  // Only line-break tags at the very end are cut, even several in a row. A break tag in the
  // middle, another tag at the end, or a break followed by another tag is kept.
  struct Case {
    std::string text, stored;
  };
  // "ー" is 0x81 0x5B: its second byte is "[" and must not start a tag.
  const Case cases[] = {
      {"line[n][n]", "line"},
      {"line[np,50][nn]", "line"},
      {"a[n]b", "a[n]b"},
      {"x[w,100]", "x[w,100]"},
      {"x[n][w]", "x[n][w]"},
      {Sjis("あー") + "n]", Sjis("あー") + "n]"},
      {Sjis("[rb,漢字,かんじ]") + "[n]", Sjis("[rb,漢字,かんじ]")},
  };
  for (const Case& c : cases) {
    TVelLogData log;
    AddText(log, c.text);
    EXPECT_EQ(log.GetText(0), c.stored) << c.text;
  }
}

// Ruby keeps its base, [lim,n,text] keeps its first n characters (2 gives あい), and [pc] and [pr]
// keep their text. Colour, size, position, wait and break tags vanish, and an unclosed tag is
// dropped up to the end.
TEST(LogData, PlainTextKeepsOnlyTheTextOfTextTags) {
  struct Case {
    std::string text, plain;
  };
  const Case cases[] = {
      {Sjis("[rb,漢字,かんじ]は[c,$ff0000]赤[c]い"), Sjis("漢字は赤い")},
      {Sjis("[lim,2,あいう]|[lim,100]|[pc,中央]|[pr,右][n]"), Sjis("あい||中央|右")},
      {Sjis("[s,40,40][p,10,10]文[w,500]字"), Sjis("文字")},
      {"open[tag", "open"},
      // The largest count keeps the whole text.
      {Sjis("[lim,2147483647,あいう]"), Sjis("あいう")},
  };
  for (const Case& c : cases) EXPECT_EQ(PlainLogText(c.text), c.plain) << c.text;
  TVelLogData log;
  AddText(log, cases[0].text);
  // A stored entry's plain text matches what the free function gives for the same markup.
  EXPECT_EQ(log.GetPlainText(0), cases[0].plain);
}

TEST(LogData, StreamRecordRoundTripsAndRefusesBrokenRecords) {
  TVelLogData log;
  for (int i = 0; i < 3; ++i) AddText(log, "t" + std::to_string(i), "n" + std::to_string(i), 100 + i);
  TMemoryStream stream;
  log.SaveToStream(stream);

  TVelLogData copy;
  stream.SetPosition(0);
  ASSERT_TRUE(copy.LoadFromStream(stream));
  EXPECT_EQ(copy.Count(), 3);
  EXPECT_EQ(copy.GetText(0), "t2");
  EXPECT_EQ(copy.GetVoiceVolume(2), 100);
  // The load reads exactly the bytes the save wrote, no more.
  EXPECT_EQ(stream.Remaining(), 0);

  // A short record and a count out of range change nothing.
  TVelLogData target;
  AddText(target, "kept");
  // The same record, one byte short.
  TMemoryStream shortRecord(stream.Memory(), static_cast<size_t>(stream.Size() - 1));
  EXPECT_FALSE(target.LoadFromStream(shortRecord));
  // Overwrites the first four bytes with 257, which this test treats as the entry count. That is
  // one more than the ring can hold.
  TMemoryStream badCount(stream.Bytes());
  badCount.WriteI32(257);
  badCount.SetPosition(0);
  EXPECT_FALSE(target.LoadFromStream(badCount));
  // Neither failed load touched the entry added before it.
  EXPECT_EQ(target.Count(), 1);
  EXPECT_EQ(target.GetText(0), "kept");
}

// Names match case-insensitively ("bob" finds group 2's "Bob"). A group listing "*" takes any
// unmatched name, and with no such group the index is 31.
TEST(LogData, SpeakerVoiceGroupByActorNames) {
  // SystemConfig is global, so it is copied here and restored at the end.
  const auto saved = SystemConfig.ActorNames;
  SystemConfig.ActorNames = {};
  SystemConfig.ActorNames[2] = {"Alice", "Bob"};
  SystemConfig.ActorNames[5] = {"*"};
  EXPECT_EQ(GetSpeakerVoiceIndex("bob"), 2);
  EXPECT_EQ(GetSpeakerVoiceIndex("Carol"), 5);
  SystemConfig.ActorNames[5].clear();
  EXPECT_EQ(GetSpeakerVoiceIndex("Carol"), 31);
  SystemConfig.ActorNames = saved;
}

} // namespace
} // namespace vel
