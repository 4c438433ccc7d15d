/*
 * Tests the KSA archive reader through KsaExtractFromStream and KsaExtractFromFile. Archive builds
 * an archive in memory: a header holding the method, the magic and the entry count, padded to
 * kKsaHeaderSize; then a directory of offset, stored size, expanded size and a 256-byte ID for
 * each entry; then the data. Method 0 stores bytes as they are, and method 1 holds blocks that
 * expand through a pair table, which Block builds. Malformed input must raise EKSAError.
 */
#include "devices/ks_archive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sjis.h"
#include "support/temp_dir.h"

namespace vel {
namespace {

using TBytes = std::vector<uint8_t>;

// Appends v as four little-endian bytes.
void PutU32(TBytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
// Overwrites four bytes in place, so a test can corrupt one field of a built archive.
void SetU32(TBytes& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

struct TEntry {
  std::string id;
  TBytes data;
  // The size the entry claims after expansion, which the reader checks against the data.
  uint32_t expanded;
};

TEntry Stored(std::string id, std::string text) {
  return {std::move(id), TBytes(text.begin(), text.end()), static_cast<uint32_t>(text.size())};
}

// An archive of `entries`, data in order after the directory. The ID field is
// filled to 256 bytes, so an ID of 256 characters has no terminator.
TBytes Archive(uint32_t method, const std::vector<TEntry>& entries) {
  TBytes out;
  PutU32(out, method);
  out.insert(out.end(), {'K', 'S', 'A', '0'});
  PutU32(out, static_cast<uint32_t>(entries.size()));
  out.resize(kKsaHeaderSize, 0xEE);
  // The first entry's data starts right after the header and the whole directory.
  uint32_t offset = static_cast<uint32_t>(kKsaHeaderSize + entries.size() * kKsaEntrySize);
  for (const TEntry& e : entries) {
    PutU32(out, offset);
    PutU32(out, static_cast<uint32_t>(e.data.size()));
    PutU32(out, e.expanded);
    TBytes id(256, 0);
    std::copy(e.id.begin(), e.id.end(), id.begin());
    out.insert(out.end(), id.begin(), id.end());
    offset += static_cast<uint32_t>(e.data.size());
  }
  for (const TEntry& e : entries) out.insert(out.end(), e.data.begin(), e.data.end());
  return out;
}

// One encoded block whose table makes code 0xFF the pair (left, right); every
// other code stands for itself.
TBytes Block(uint8_t left, uint8_t right, const TBytes& packed) {
  TBytes out = {254, 0x7F, 254, left, right};
  PutU32(out, static_cast<uint32_t>(packed.size()));
  out.insert(out.end(), packed.begin(), packed.end());
  return out;
}

std::string Extract(const TBytes& archive, std::string_view id) {
  TMemoryStream stream(archive.data(), archive.size());
  auto out = KsaExtractFromStream(stream, id);
  // The returned stream must be positioned at its start.
  EXPECT_EQ(out->Position(), 0);
  return std::string(out->Bytes().begin(), out->Bytes().end());
}

void ExpectRefused(const TBytes& archive, std::string_view id) {
  TMemoryStream stream(archive.data(), archive.size());
  EXPECT_THROW(KsaExtractFromStream(stream, id), EKSAError);
}

TEST(KsArchive, StoredEntriesAreFoundByIdWithoutRegardToCaseFirstMatchWinning) {
  // Two IDs differ only in case, and the lookup returns the first of them.
  const TBytes archive = Archive(0, {Stored("Title.bmp", "one"), Stored("TITLE.BMP", "two"), Stored("other", "3")});
  EXPECT_EQ(Extract(archive, "title.BMP"), "one");
  EXPECT_EQ(Extract(archive, "OTHER"), "3");
}

TEST(KsArchive, EncodedEntriesExpandThroughTheirPairTables) {
  TBytes two = Block('A', 'b', {'x', 0xFF, 0xFF});
  const TBytes second = Block('c', 'd', {0xFF, 'e'});
  two.insert(two.end(), second.begin(), second.end());
  // In "one", each 0xFF becomes "Ab": x, Ab, Ab, y gives 6 bytes. In "two", 0xFF becomes "cd" in
  // the second block, so xAbAb and cde give 8 bytes.
  const TBytes archive = Archive(1, {{"one", Block('A', 'b', {'x', 0xFF, 0xFF, 'y'}), 6}, {"two", two, 8}});
  EXPECT_EQ(Extract(archive, "one"), "xAbAby");
  // Each block has its own table.
  EXPECT_EQ(Extract(archive, "two"), "xAbAbcde");
}

TEST(KsArchive, StoredEntryGivesOnlyItsStoredBytesUpToTheExpandedSize) {
  // A stored entry yields the smaller of its stored size and its expanded size: 4 bytes when 100
  // are claimed, 2 when 2 are.
  EXPECT_EQ(Extract(Archive(0, {{"a", {'1', '2', '3', '4'}, 100}}), "a"), "1234");
  EXPECT_EQ(Extract(Archive(0, {{"a", {'1', '2', '3', '4'}, 2}}), "a"), "12");
}

TEST(KsArchive, IdsAreComparedAsShiftJisAndBoundedByTheirField) {
  const std::string full(256, 'q');
  // The 256-character ID fills its field with no terminator and must still match a 256-character
  // query.
  const TBytes archive = Archive(0, {Stored("\x83\x41", "kana"), Stored(full, "long")});
  // 0x41 after a lead byte is not the letter A, so it never matches 0x61.
  ExpectRefused(archive, "\x83\x61");
  EXPECT_EQ(Extract(archive, "\x83\x41"), "kana");
  EXPECT_EQ(Extract(archive, std::string(256, 'Q')), "long");
}

TEST(KsArchive, BadMagicAndMissingIdRaiseTheArchiveError) {
  TBytes archive = Archive(0, {Stored("a", "x")});
  TMemoryStream stream(archive.data(), archive.size());
  try {
    KsaExtractFromStream(stream, "b");
    FAIL();
  } catch (const EKSAError& e) {
    EXPECT_EQ(std::string(e.what()), Sjis("アーカイブ内には指定されたID 'b' を持つデータが見つかりません"));
  }
  // Changes the last byte of the magic, at offsets 4 to 7.
  archive[7] = '1';
  ExpectRefused(archive, "a");
  ExpectRefused(TBytes(100, 0), "a");
}

TEST(KsArchive, DirectoryAndDataOutsideTheFileAreRefused) {
  const TBytes good = Archive(0, {Stored("a", "abcd")});
  struct TCase {
    const char* what;
    size_t at;
    uint32_t value;
  };
  const TCase cases[] = {
      {"count past the file", 8, 2},
      {"count whose directory size overflows", 8, 0xFFFFFFFF},
      {"offset past the file", 256, 0xFFFFFF00},
      {"size past the file", 260, 5},
      {"size that wraps with the offset", 260, 0xFFFFFFFF},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TBytes archive = good;
    SetU32(archive, c.at, c.value);
    ExpectRefused(archive, "a");
  }
  TBytes truncated = good;
  // Archive writes 268 bytes per entry, so keeping only 100 bytes after the header cuts the
  // directory short.
  truncated.resize(kKsaHeaderSize + 100);
  ExpectRefused(truncated, "a");
}

TEST(KsArchive, MalformedEncodedDataIsRefused) {
  TBytes pastTheCodes = {254, 0x7F, 253, 0xFE, 5, 1, 2, 3, 4, 5, 6};
  PutU32(pastTheCodes, 0);
  struct TCase {
    const char* what;
    TBytes data;
    uint32_t expanded;
  };
  const TCase cases[] = {
      {"table runs past 256 codes", pastTheCodes, 0},
      {"cyclic table", Block(0xFF, 'a', {0xFF}), 100},
      {"expansion past the declared size", Block('A', 'b', {'x', 0xFF, 0xFF, 'y'}), 5},
      {"packed count past the data", TBytes{254, 0x7F, 254, 'A', 'b', 9, 0, 0, 0, 0xFF}, 2},
      {"expanded size beyond the limit", Block('A', 'b', {}), 0xFFFFFFFF},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectRefused(Archive(1, {{"a", c.data, c.expanded}}), "a");
  }
}

TEST(KsArchive, ExtractFromFileOpensAndReadsTheArchive) {
  test::TTempDir dir;
  const TBytes archive = Archive(0, {Stored("pic", "data")});
  const auto path = dir.Write("a.ksa", std::string(archive.begin(), archive.end()));
  const auto out = KsaExtractFromFile(path, "PIC");
  EXPECT_EQ(std::string(out->Bytes().begin(), out->Bytes().end()), "data");
  // A missing file raises the stream error, not the archive error.
  EXPECT_THROW(KsaExtractFromFile(dir.Path() / "missing.ksa", "pic"), EStreamError);
}

} // namespace
} // namespace vel
