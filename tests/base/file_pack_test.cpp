/*
 * Tests pack files made by the test pack builder through two readers. A directory-based reader
 * finds entries by position. A hash reader looks names up through a separate index file and falls
 * back to the directory when the index is gone or unusable. Entries may be compressed, scrambled
 * or both, and their stored bytes can be checksum-verified, with a hook told of each failure.
 * Several tests damage the built file in place, using Records and Poke to find and overwrite
 * directory fields, and check which damage gives an empty pack, an unreadable entry or an
 * exception.
 */
#include "base/bpe_stream.h"
#include "base/format_keys.h"
#include "base/hash_file_pack.h"
#include "base/scramble.h"
#include "platform/sjis.h"
#include "support/pack_builder.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace vel {
namespace {

namespace fs = std::filesystem;

std::string Text(const TMemoryStream& s) { return std::string(s.Bytes().begin(), s.Bytes().end()); }

// Repeats unit and cuts the result to exactly size bytes.
std::string Repeated(std::string_view unit, size_t size) {
  std::string out;
  while (out.size() < size) out += unit;
  out.resize(size);
  return out;
}

// Covers a nested mixed-case path, an empty entry, an odd length, a large repetitive entry that
// stores smaller than it is, and Shift-JIS names.
std::map<std::string, std::string> SampleEntries() {
  std::map<std::string, std::string> entries;
  entries["System\\etc\\Config.txt"] = "ScreenWidth=800\r\nScreenHeight=600\r\n";
  entries["empty.dat"] = "";
  entries["odd13bytes.bin"] = "0123456789abc";
  entries["image/Title.PNG"] = Repeated("\x89PNG pixels pixels pixels ", 50000);
  entries[Sjis("シナリオ\\表.s")] = Sjis("テキスト");
  return entries;
}

// Layout of an entry record inside a pack file built by the writer.
struct TRecordAt {
  size_t offset; // of the 28-byte record in the file
};

// Walks the directory from the trailer: the last 8 bytes give its offset and the 4 before them
// give the entry count. Each item is a 2-byte name length, the name, then a 28-byte record. The
// tests below treat the record's first 8 bytes as the entry offset and the 4 bytes at 8 as its
// size.
std::vector<TRecordAt> Records(const std::string& pack) {
  uint64_t directory = 0;
  std::memcpy(&directory, pack.data() + pack.size() - 8, 8);
  uint32_t count = 0;
  std::memcpy(&count, pack.data() + pack.size() - 12, 4);
  std::vector<TRecordAt> records;
  size_t at = directory;
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t length = 0;
    std::memcpy(&length, pack.data() + at, 2);
    at += 2 + length;
    records.push_back({at});
    at += 28;
  }
  return records;
}

// Overwrites the bytes at the given position with the value's bytes in host order.
template <typename T>
void Poke(std::string& bytes, size_t at, T value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

TEST(HashFilePack, ReadsBackEveryEntryThroughIndexAndDirectory) {
  const auto entries = SampleEntries();
  // All four combinations of compression and scrambling.
  const TPackWriteOptions optionSets[] = {{true, true}, {true, false}, {false, true}, {false, false}};
  for (const TPackWriteOptions& options : optionSets) {
    SCOPED_TRACE(testing::Message() << "compress " << options.Compress << " scramble " << options.Scramble);
    test::TTempDir dir;
    test::BuildPack(dir.Path(), 0, entries, options);
    for (bool withIndex : {true, false}) {
      // The second pass removes the index, so names are found through the directory alone.
      if (!withIndex) fs::remove(dir.Path() / "data0.hash");
      THashFilePack pack((dir.Path() / "data0").string(), true);
      ASSERT_EQ(pack.Table() != nullptr, withIndex);
      for (const auto& [name, bytes] : entries) {
        // The image is looked up in other case and with a backslash, which still matches because
        // names are compared after normalising.
        const std::string upper = name == "image/Title.PNG" ? "IMAGE\\title.png" : name;
        EXPECT_TRUE(pack.Contains(upper)) << name;
        auto stream = pack.Open(upper);
        ASSERT_TRUE(stream) << name;
        EXPECT_EQ(stream->Position(), 0);
        EXPECT_EQ(Text(*stream), bytes) << name;
      }
      EXPECT_FALSE(pack.Contains("missing.txt"));
      EXPECT_FALSE(pack.Open("missing.txt"));
    }
  }
}

TEST(FilePack, StoresNamesAndFlagsAsTheFormatSays) {
  test::TTempDir dir;
  const auto file = test::BuildPack(dir.Path(), 1, SampleEntries());
  TFilePack pack(file, false);
  ASSERT_EQ(pack.Count(), 5);
  // Directory order is the writer's order; names are normalised and lower-cased.
  EXPECT_EQ(pack.EntryPath(0), "system\\etc\\config.txt");
  EXPECT_EQ(pack.EntryPath(2), "image\\title.png");
  EXPECT_EQ(pack.EntryPath(4), Sjis("シナリオ\\表.s"));
  const TPackFileEntry& image = pack.Entry(2);
  EXPECT_NE(image.Compressed, 0u);
  EXPECT_NE(image.Scrambled, 0u);
  // The image's stored size is below its 50000 raw bytes.
  EXPECT_LT(image.Size, 50000u);

  // Both flags off: the stored bytes are the entry, byte for byte.
  test::BuildPack(dir.Path(), 2, SampleEntries(), {false, false});
  TFilePack plain(dir.Path() / "data2.pack", false);
  const std::string bytes = dir.Read("data2.pack");
  const TPackFileEntry& config = plain.Entry(0);
  EXPECT_EQ(config.Compressed, 0u);
  EXPECT_EQ(config.Scrambled, 0u);
  EXPECT_EQ(bytes.substr(static_cast<size_t>(config.Offset), config.Size), SampleEntries()["System\\etc\\Config.txt"]);
}

TEST(FilePack, ChecksumFailureCallsTheHookOnlyWhenVerifying) {
  test::TTempDir dir;
  const auto file = test::BuildPack(dir.Path(), 0, SampleEntries());
  std::string bytes = dir.Read("data0.pack");
  const size_t imageIndex = 2;
  std::string stored;
  {
    TFilePack pack(file, false);
    const TPackFileEntry& image = pack.Entry(imageIndex);
    // Flips one bit 20 bytes before the end of the image's stored bytes and keeps the damaged
    // stored copy.
    const size_t at = static_cast<size_t>(image.Offset) + image.Size - 20;
    bytes[at] = static_cast<char>(bytes[at] ^ 0x01);
    stored = bytes.substr(static_cast<size_t>(image.Offset), image.Size);
  }
  dir.Write("data0.pack", bytes);

  TFilePack pack(file, true);
  std::vector<std::string> reported;
  pack.OnChecksumError = [&](const std::string& path) { reported.push_back(path); };
  pack.VerifyChecksum = true;
  // With verification on, the damaged entry is refused and the hook gets its directory path.
  EXPECT_FALSE(pack.ReadEntry(imageIndex));
  EXPECT_EQ(reported, std::vector<std::string>{"image\\title.png"});
  EXPECT_TRUE(pack.ReadEntry(0)); // the other entries still read

  // Without verification the damaged bytes are unscrambled and expanded as stored.
  pack.VerifyChecksum = false;
  // The expected result decodes the damaged stored bytes the way the reader does: unscramble with
  // the entry key, then expand.
  auto expected = std::make_unique<TMemoryStream>(stored.data(), stored.size());
  ScrambleBlockDecode(expected->Memory(), stored.size(), kPackEntryKey);
  expected = BpeDecompress(std::move(expected));
  ASSERT_TRUE(expected);
  auto got = pack.ReadEntry(imageIndex);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->Bytes(), expected->Bytes());
  EXPECT_NE(Text(*got), SampleEntries()["image/Title.PNG"]);
  // Reading without verification does not call the hook again.
  EXPECT_EQ(reported.size(), 1u);
}

TEST(FilePack, EntriesOf16MiBAreNeverChecksumTested) {
  test::TTempDir dir;
  const std::string big(kPackChecksumLimit, 'b');
  const auto file = test::BuildPack(dir.Path(), 0, {{"big.bin", big}, {"small.bin", std::string(64, 's')}},
                                    {false, false});
  std::string bytes = dir.Read("data0.pack");
  // The entry of exactly kPackChecksumLimit bytes comes first, so offset 100 lies inside it and
  // kPackChecksumLimit + 10 lies inside the small one.
  bytes[100] = 'X';                   // inside big.bin
  bytes[kPackChecksumLimit + 10] = 'X'; // inside small.bin
  dir.Write("data0.pack", bytes);
  TFilePack pack(file, true);
  pack.VerifyChecksum = true;
  int errors = 0;
  pack.OnChecksumError = [&](const std::string&) { ++errors; };
  auto read = pack.ReadEntry(0);
  ASSERT_TRUE(read);
  // The damage passes unchecked in the big entry but is caught in the small one.
  EXPECT_EQ(read->Bytes()[100], 'X');
  EXPECT_FALSE(pack.ReadEntry(1));
  EXPECT_EQ(errors, 1);
}

TEST(FilePack, DamagedFilesGiveEmptyPacksOrUnreadableEntries) {
  test::TTempDir dir;
  const auto file = test::BuildPack(dir.Path(), 0, SampleEntries(), {false, false});
  const std::string good = dir.Read("data0.pack");

  // Not a pack at all: shorter than the trailer, foreign signature, directory outside.
  std::string foreign = good;
  // Changes a byte 28 bytes from the end, inside the trailer's signature.
  foreign[good.size() - 28] = 'X';
  std::string farDirectory = good;
  // A directory offset equal to the file size, and one of -1, both lie outside the file.
  Poke<uint64_t>(farDirectory, good.size() - 8, good.size());
  std::string negativeDirectory = good;
  Poke<int64_t>(negativeDirectory, good.size() - 8, -1);
  for (const std::string& bytes : {std::string(), std::string(27, 'f'), foreign, farDirectory, negativeDirectory}) {
    dir.Write("bad.pack", bytes);
    TFilePack pack(dir.Path() / "bad.pack", false);
    EXPECT_EQ(pack.Count(), 0) << bytes.size();
    EXPECT_FALSE(pack.ReadEntry(0));
  }
  // A file that does not exist also gives an empty pack.
  EXPECT_EQ(TFilePack(dir.Path() / "none.pack", true).Count(), 0);

  // Entries lying beyond the end of the file are unreadable; the others read.
  std::string bytes = good;
  const auto records = Records(bytes);
  Poke<uint64_t>(bytes, records[1].offset, bytes.size() + 1);          // empty.dat: offset past the end
  Poke<uint32_t>(bytes, records[2].offset + 8, 0xFFFFFFF0u);           // image: size past the end
  Poke<int64_t>(bytes, records[3].offset, -5);                         // odd13bytes: negative offset
  dir.Write("data0.pack", bytes);
  TFilePack pack(file, false);
  ASSERT_EQ(pack.Count(), 5);
  for (int i : {1, 2, 3}) EXPECT_FALSE(pack.ReadEntry(i)) << i;
  EXPECT_TRUE(pack.ReadEntry(0));
  EXPECT_TRUE(pack.ReadEntry(4));
  // Indices outside 0 to Count() - 1 are refused.
  EXPECT_FALSE(pack.ReadEntry(-1));
  EXPECT_FALSE(pack.ReadEntry(5));

  // A count larger than the directory keeps the entries read whole.
  bytes = good;
  // The count claims a million entries, but only the five records present are kept.
  Poke<uint32_t>(bytes, bytes.size() - 12, 1000000);
  dir.Write("data0.pack", bytes);
  EXPECT_EQ(TFilePack(file, false).Count(), 5);
}

TEST(HashFilePack, MissingOrBrokenIndexAndPackFiles) {
  test::TTempDir dir;
  test::BuildPack(dir.Path(), 0, SampleEntries());

  // An index without its pack contains nothing.
  fs::rename(dir.Path() / "data0.pack", dir.Path() / "moved.pack");
  // The index loads, but with no pack file under that name nothing is found.
  THashFilePack orphan((dir.Path() / "data0.pack").string(), true);
  EXPECT_TRUE(orphan.Table());
  EXPECT_FALSE(orphan.Contains("empty.dat"));
  EXPECT_FALSE(orphan.Open("empty.dat"));
  // The pack is restored under other case, and the readers below still find it.
  fs::rename(dir.Path() / "moved.pack", dir.Path() / "Data0.PACK");

  // An index whose body does not hold together is set aside for the directory.
  std::string index = dir.Read("data0.hash");
  // Everything from byte 40 on is altered, leaving the start of the index untouched.
  for (size_t i = 40; i < index.size(); ++i) index[i] = static_cast<char>(index[i] ^ 0x5A);
  dir.Write("data0.hash", index);
  THashFilePack damaged((dir.Path() / "data0").string(), true);
  // The index is dropped and the entry is read through the directory.
  EXPECT_FALSE(damaged.Table());
  EXPECT_TRUE(damaged.Open("System\\etc\\Config.txt"));

  // An index made for another bucket count stops the pack.
  THashTable other(256);
  TMemoryStream saved;
  other.SaveToStream(&saved);
  dir.Write("data0.hash", Text(saved));
  // An index made for 256 buckets throws instead of falling back.
  EXPECT_THROW(THashFilePack((dir.Path() / "data0.pack").string(), true), EHashTableError);
}

TEST(HashFilePack, ReadFailureNamesTheEntry) {
  test::TTempDir dir;
  test::BuildPack(dir.Path(), 0, SampleEntries());
  THashFilePack kept((dir.Path() / "data0").string(), true);
  // Opened with false, the pack file is opened again for each read, so removing it makes the next
  // read throw; the pack opened with true still reads.
  THashFilePack reopened((dir.Path() / "data0").string(), false);
  fs::remove(dir.Path() / "data0.pack");
  EXPECT_TRUE(kept.Open("empty.dat")); // its file stays open
  try {
    reopened.Open("empty.dat");
    ADD_FAILURE() << "read from a removed pack";
  } catch (const EPackError& e) {
    EXPECT_EQ(e.what(), Sjis("パッケージからの読み込みに失敗しました:") + "empty.dat");
  }
}

} // namespace
} // namespace vel
