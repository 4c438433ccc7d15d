/*
 * Checks the byte streams and the length-prefixed strings written to them. Memory and file streams
 * read and write little-endian fields. WriteStreamString and ReadStreamString store text as a
 * 16-bit byte count followed by its bytes, with overlong text cut on a character boundary.
 */
#include "base/stream.h"
#include "base/stream_string.h"
#include "platform/sjis.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace vel {
namespace {

// Fields are written in little-endian order, so -2 becomes FE FF FF FF. Past the end, TryReadU32
// returns false and leaves v as it was, while ReadU8 throws EStreamError.
TEST(MemoryStream, FieldsAreLittleEndianAndShortReadsFail) {
  TMemoryStream s;
  s.WriteU16(0x0201);
  s.WriteU32(0x06050403);
  s.WriteI32(-2);
  EXPECT_EQ(s.Bytes(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 0xFE, 0xFF, 0xFF, 0xFF}));
  s.SetPosition(0);
  EXPECT_EQ(s.ReadU16(), 0x0201);
  EXPECT_EQ(s.ReadU32(), 0x06050403u);
  EXPECT_EQ(s.ReadI32(), -2);
  uint32_t v = 7;
  EXPECT_FALSE(s.TryReadU32(v));
  EXPECT_EQ(v, 7u);
  EXPECT_THROW(s.ReadU8(), EStreamError);
}

TEST(FileStream, WritesReadsAndRefusesMissingFiles) {
  test::TTempDir dir;
  {
    // The inner block closes the file before it is opened again for reading.
    TFileStream f(dir.Path() / "a.bin", TFileMode::Create);
    f.WriteU32(0xDEADBEEF);
    EXPECT_EQ(f.Size(), 4);
  }
  auto f = OpenFileForRead(dir.Path() / "a.bin");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->ReadU32(), 0xDEADBEEFu);
  // OpenFileForRead gives an empty pointer both for a missing file and for a folder.
  EXPECT_FALSE(OpenFileForRead(dir.Path() / "none.bin"));
  EXPECT_FALSE(OpenFileForRead(dir.Path()));
}

TEST(StreamString, RoundTripsAndStaysSafeAtTheEdges) {
  TMemoryStream s;
  WriteStreamString(&s, "abc");
  // The length comes first as two little-endian bytes, then the text's bytes.
  EXPECT_EQ(s.Bytes(), (std::vector<uint8_t>{3, 0, 'a', 'b', 'c'}));
  // A null stream is ignored on write; reading from one returns true and leaves out unchanged.
  WriteStreamString(nullptr, "x");
  s.SetPosition(0);
  std::string out = "old";
  EXPECT_TRUE(ReadStreamString(&s, out));
  EXPECT_EQ(out, "abc");
  EXPECT_TRUE(ReadStreamString(nullptr, out));
  EXPECT_EQ(out, "abc");
}

TEST(StreamString, ShortStreamKeepsOnlyTheBytesRead) {
  TMemoryStream s;
  s.WriteU16(10);
  s.WriteBuffer("ab", 2);
  s.SetPosition(0);
  std::string out;
  // The prefix promises 10 bytes but only 2 follow; the read fails, yet out holds those 2 bytes.
  EXPECT_FALSE(ReadStreamString(&s, out));
  EXPECT_EQ(out, "ab");
}

TEST(StreamString, OverlongTextIsCutOnACharacterBoundary) {
  // 65534 single bytes then a two-byte character: the character does not fit.
  const std::string text = std::string(65534, 'a') + Sjis("あ") + "b";
  TMemoryStream s;
  WriteStreamString(&s, text);
  // Two prefix bytes plus 65534 text bytes: stopping at 65535 would split the two-byte character,
  // so it and the b after it are left out.
  EXPECT_EQ(s.Size(), 2 + 65534);
  s.SetPosition(0);
  std::string out;
  EXPECT_TRUE(ReadStreamString(&s, out));
  EXPECT_EQ(out, text.substr(0, 65534));
}

// A text saved cut short is said on standard error, once in a run; a text
// that fits is not.
TEST(StreamString, TheFirstCutInARunIsSaidOnStandardError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // 65535 bytes fit exactly and nothing is reported. The 70000-byte text is the first one cut and
  // is reported; the 80000-byte text is not.
  EXPECT_EXIT(
      {
        TMemoryStream s;
        WriteStreamString(&s, std::string(65535, 'a'));
        WriteStreamString(&s, std::string(70000, 'b'));
        WriteStreamString(&s, std::string(80000, 'c'));
        std::exit(0);
      },
      testing::ExitedWithCode(0),
      "^vel: a text of 70000 bytes is saved as its first 65535 bytes, the most a saved text holds\n$");
}

} // namespace
} // namespace vel
