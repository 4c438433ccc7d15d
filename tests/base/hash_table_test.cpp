/*
 * Exercises the string cache and the hash table: ASCII-case-insensitive keys, the item limit,
 * saving and loading, header checks, and the checks run on a loaded index. Saved and the hand-made
 * TIndex give the bytes of a ".hash" file as these tests expect it. Such a file holds a 16-byte
 * tag, then four 32-bit fields for bucket count, item count, store size and packed index size,
 * then the index block compressed with BpeCompress and scrambled with kHashIndexKey. Header faults
 * are expected to throw EHashTableError, while an index that does not hold together makes
 * LoadFromStream return false; either way the table is left empty.
 */
#include "base/bpe_stream.h"
#include "base/format_keys.h"
#include "base/hash_table.h"
#include "base/scramble.h"
#include "base/stream_string.h"
#include "base/string_cache.h"
#include "base/text_codes.h"
#include "platform/sjis.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace vel {
namespace {

TEST(StringCache, FindsExactNamesAndReplacesTheOldest) {
  // Holds three names in a ring, and names match exactly, so "B" misses "b".
  TStringCache cache(3);
  cache.Put("a", 1);
  cache.Put("b", 2);
  cache.Put("c", 3);
  cache.Put("b", 20); // overwrites in place, the ring does not move
  EXPECT_EQ(cache.Get("b", 0), 20u);
  EXPECT_EQ(cache.Get("B", 99), 99u);
  cache.Put("d", 4); // takes the slot of "a", the oldest
  EXPECT_EQ(cache.Get("a", 0), 0u);
  EXPECT_EQ(cache.Get("c", 0), 3u);
  EXPECT_EQ(cache.Get("d", 0), 4u);

  cache.Remove("c");
  EXPECT_EQ(cache.Get("c", 7), 7u);
  // An empty name is never found, even right after Put.
  cache.Put("", 5);
  EXPECT_EQ(cache.Get("", 6), 6u);
  cache.Clear();
  EXPECT_EQ(cache.Get("d", 8), 8u);
}

uint16_t GetU16(THashTable& table, std::string_view key) {
  // 0xFFFF makes a value left unset by a failed Get stand out, and the key is printed with the
  // failure.
  uint16_t value = 0xFFFF;
  EXPECT_TRUE(table.Get(key, &value, sizeof value)) << key;
  return value;
}

TEST(HashTable, KeysMatchWithoutRegardToAsciiCaseOnly) {
  THashTable table(512);
  const uint16_t one = 1, two = 2, three = 3;
  ASSERT_TRUE(table.Add("System\\Config.TXT", &one, 2));
  EXPECT_EQ(GetU16(table, "system\\config.txt"), 1);
  EXPECT_EQ(GetU16(table, "SYSTEM\\CONFIG.TXT"), 1);
  // A null buffer with size 0 only asks whether the key exists.
  EXPECT_TRUE(table.Get("sYsTeM\\cOnFiG.tXt", nullptr, 0));

  // "ア" is 83 41: its trail byte is no letter, so "ャ" (83 61) is another key.
  ASSERT_TRUE(table.Add(Sjis("ア"), &two, 2));
  EXPECT_FALSE(table.Get(Sjis("ャ"), nullptr, 0));

  // Overwriting a present key keeps the item count.
  ASSERT_TRUE(table.Add("SYSTEM\\config.txt", &three, 2));
  EXPECT_EQ(GetU16(table, "system\\config.txt"), 3);
  // Two items: the overwritten path and the Shift-JIS key.
  EXPECT_EQ(table.ItemCount(), 2u);
}

TEST(HashTable, NamesSharingABucketAreToldApart) {
  // The two names must really hash alike for them to share a bucket, or the test proves nothing.
  ASSERT_EQ(StringHash("ab"), StringHash("ca"));
  THashTable table(512);
  const uint16_t ab = 10, ca = 20;
  table.Add("ab", &ab, 2);
  table.Add("ca", &ca, 2);
  // Past the 32-slot cache, so the bucket is searched again.
  for (int i = 0; i < 40; ++i) table.Add("filler" + std::to_string(i), &ab, 2);
  EXPECT_EQ(GetU16(table, "ca"), 20);
  EXPECT_EQ(GetU16(table, "ab"), 10);
  EXPECT_FALSE(table.Get("ba", nullptr, 0));
}

TEST(HashTable, RefusesEveryAddWhenFull) {
  THashTable table(512);
  const uint8_t v = 1;
  for (uint32_t i = 0; i < THashTable::kMaxItems; ++i) ASSERT_TRUE(table.Add(std::to_string(i), &v, 1));
  // Once kMaxItems names are in, even the present key "0" cannot be overwritten, and the count
  // stays at the limit.
  EXPECT_FALSE(table.Add("one more", &v, 1));
  EXPECT_FALSE(table.Add("0", &v, 1));
  EXPECT_FALSE(table.Get("one more", nullptr, 0));
  EXPECT_EQ(table.ItemCount(), THashTable::kMaxItems);
}

std::string Saved(const THashTable& table) {
  // Writes the whole table to memory and returns its bytes for exact comparison.
  TMemoryStream out;
  EXPECT_TRUE(table.SaveToStream(&out));
  return std::string(out.Bytes().begin(), out.Bytes().end());
}

TEST(HashTable, SaveThenLoadGivesTheSameTable) {
  THashTable table(256);
  // 300 labels in 256 buckets, so some buckets hold several names.
  for (int i = 0; i < 300; ++i) {
    const uint32_t value = static_cast<uint32_t>(i * 7919);
    ASSERT_TRUE(table.Add("Label" + std::to_string(i), &value, 4));
  }
  const std::string file = Saved(table);
  // The file opens with the tag "HashVer1.2" padded with zeros to 16 bytes.
  EXPECT_EQ(file.substr(0, 16), std::string("HashVer1.2\0\0\0\0\0\0", 16));

  // A table that held and cached other values is replaced whole.
  THashTable loaded(256);
  const uint32_t stale = 5;
  loaded.Add("zzz", &stale, 4);
  loaded.Add("label7", &stale, 4);
  // This lookup leaves "label7" and its stale value in the cache, which the load must not keep.
  loaded.Get("label7", nullptr, 0);
  TMemoryStream in(file.data(), file.size());
  ASSERT_TRUE(loaded.LoadFromStream(&in));
  EXPECT_EQ(loaded.ItemCount(), 300u);
  uint32_t value = 0;
  // Found in another case, with the loaded value 7 × 7919 = 55433.
  ASSERT_TRUE(loaded.Get("LABEL7", &value, 4));
  EXPECT_EQ(value, 7u * 7919);
  EXPECT_FALSE(loaded.Get("zzz", nullptr, 0));
  EXPECT_EQ(Saved(loaded), file); // same buckets, entry order and store

  test::TTempDir dir;
  dir.Write("labels.hash", file);
  THashTable fromFile(256);
  EXPECT_TRUE(fromFile.LoadFromFile(dir.Path() / "labels.hash"));
  EXPECT_EQ(Saved(fromFile), file);
  // A missing file and a null stream both fail without throwing.
  EXPECT_FALSE(fromFile.LoadFromFile(dir.Path() / "missing.hash"));
  EXPECT_FALSE(fromFile.LoadFromStream(nullptr));
}

TEST(HashTable, HeaderChecksRaiseTheirMessages) {
  THashTable table(512);
  const uint16_t v = 1;
  table.Add("a", &v, 2);
  std::string file = Saved(table);

  std::string capitals = file;
  // The tag is compared without regard to case, so capitals still load.
  std::memcpy(capitals.data(), "HASHVER1.2", 10);
  TMemoryStream capitalsIn(capitals.data(), capitals.size());
  THashTable loaded(512);
  EXPECT_TRUE(loaded.LoadFromStream(&capitalsIn));
  EXPECT_TRUE(loaded.Get("A", nullptr, 0));

  std::string foreign = file;
  // Byte 4 is the "V" of the tag, so changing it makes the tag foreign.
  foreign[4] = 'X';
  TMemoryStream foreignIn(foreign.data(), foreign.size());
  try {
    loaded.LoadFromStream(&foreignIn);
    ADD_FAILURE() << "foreign header loaded";
  } catch (const EHashTableError& e) {
    EXPECT_EQ(e.what(), Sjis("ファイルヘッダが異なります"));
  }

  // This table has 256 buckets and the file 512, so the size check throws; the table is left
  // empty, its own "b" gone too.
  THashTable otherSize(256);
  otherSize.Add("b", &v, 2);
  TMemoryStream in(file.data(), file.size());
  try {
    otherSize.LoadFromStream(&in);
    ADD_FAILURE() << "table of another size loaded";
  } catch (const EHashTableError& e) {
    EXPECT_EQ(e.what(), Sjis("ハッシュテーブルの大きさが異なります"));
  }
  EXPECT_EQ(otherSize.ItemCount(), 0u);
  EXPECT_FALSE(otherSize.Get("b", nullptr, 0));
}

// A ".hash" file of 2 buckets built by hand from an index block.
struct TIndex {
  // Two buckets, each a list of (name, offset into the store) pairs.
  std::vector<std::vector<std::pair<std::string, uint64_t>>> buckets{2};
  std::string store;
  // Added to the true item count and store size when the header is written, so the header can
  // announce wrong ones.
  int64_t itemCountDelta = 0;
  int64_t storeSizeDelta = 0;
  size_t cutBlock = 0; // bytes cut off the end of the index block

  std::string File() const {
    auto block = std::make_unique<TMemoryStream>();
    uint32_t items = 0;
    for (const auto& bucket : buckets) {
      // Each bucket is written as a 16-bit count followed by its names and 64-bit offsets, and the
      // store follows the last bucket inside the same block.
      block->WriteU16(static_cast<uint16_t>(bucket.size()));
      for (const auto& [name, offset] : bucket) {
        WriteStreamString(block.get(), name);
        block->WriteU64(offset);
        ++items;
      }
    }
    block->WriteBuffer(store.data(), store.size());
    // The cut happens before compression, so the packed block is well formed but its content ends
    // early.
    block->SetSize(block->Size() - static_cast<int64_t>(cutBlock));
    auto packed = BpeCompress(std::move(block));
    ScrambleBlockEncode(packed->Memory(), static_cast<size_t>(packed->Size()), kHashIndexKey);
    TMemoryStream out;
    out.WriteBuffer("HashVer1.2\0\0\0\0\0\0", 16);
    out.WriteU32(2);
    out.WriteU32(static_cast<uint32_t>(items + itemCountDelta));
    out.WriteU32(static_cast<uint32_t>(static_cast<int64_t>(store.size()) + storeSizeDelta));
    out.WriteU32(static_cast<uint32_t>(packed->Size()));
    out.WriteBuffer(packed->Memory(), static_cast<size_t>(packed->Size()));
    return std::string(out.Bytes().begin(), out.Bytes().end());
  }
};

TIndex ValidIndex() {
  TIndex index;
  // Each name goes in bucket StringHash % 2, so the table looks for it where it lies.
  index.buckets[StringHash("a") % 2].push_back({"a", 0});
  index.buckets[StringHash("bb") % 2].push_back({"bb", 2});
  // Three bytes: "a" reads 01 00 from offset 0, and "bb" starts at the last byte, offset 2.
  index.store = std::string("\x01\x00\x02", 3);
  return index;
}

TEST(HashTable, ValuesAreReadOnlyInsideTheStore) {
  THashTable table(2);
  const std::string file = ValidIndex().File();
  TMemoryStream in(file.data(), file.size());
  ASSERT_TRUE(table.LoadFromStream(&in));
  uint16_t value = 0;
  EXPECT_TRUE(table.Get("a", &value, 2));
  // Bytes 01 00 read into a uint16_t as 0x0001.
  EXPECT_EQ(value, 0x0001);
  // "bb" lies at the last byte: one byte can be had, two cannot.
  uint8_t byte = 0;
  EXPECT_TRUE(table.Get("bb", &byte, 1));
  EXPECT_EQ(byte, 2);
  EXPECT_FALSE(table.Get("bb", &value, 2));
  EXPECT_TRUE(table.Get("bb", nullptr, 0));
}

TEST(HashTable, RefusesAnIndexThatDoesNotHoldTogether) {
  struct TCase {
    const char* what;
    void (*spoil)(TIndex&);
  };
  // Offset 4 lies past the 3-byte store, and ~0 is negative as a signed offset. A store size one
  // larger than what follows the buckets cannot fit. Cutting 8 bytes removes the 3-byte store and
  // 5 bytes of bucket data.
  const TCase cases[] = {
      {"offset past the store", [](TIndex& i) { i.buckets[1].push_back({"c", 4}); }},
      {"negative offset", [](TIndex& i) { i.buckets[1].push_back({"c", ~0ull}); }},
      {"more items announced", [](TIndex& i) { i.itemCountDelta = 1; }},
      {"fewer items announced", [](TIndex& i) { i.itemCountDelta = -1; }},
      {"store larger than the block", [](TIndex& i) { i.storeSizeDelta = 1; }},
      {"block cut inside the buckets", [](TIndex& i) { i.cutBlock = 8; }},
      {"name running past the block",
       [](TIndex& i) {
         i.buckets = {{}, {}};
         i.buckets[0].push_back({std::string(40, 'n'), 0});
         i.store.clear();
         // With an empty store, the 8-byte offset and the second bucket's 2-byte count make up
         // only 10 of the 20 bytes cut, so the block ends inside the 40-byte name.
         i.cutBlock = 20;
       }},
  };
  for (const TCase& c : cases) {
    TIndex index = ValidIndex();
    c.spoil(index);
    const std::string file = index.File();
    THashTable table(2);
    TMemoryStream in(file.data(), file.size());
    EXPECT_FALSE(table.LoadFromStream(&in)) << c.what;
    // Each refusal returns false rather than throwing, and leaves the table empty.
    EXPECT_EQ(table.ItemCount(), 0u) << c.what;
    EXPECT_FALSE(table.Get("a", nullptr, 0)) << c.what;
  }

  const std::string file = ValidIndex().File();
  // 10 bytes end inside the tag, 32 bytes hold just the header, and one byte short cuts the packed
  // block.
  for (size_t size : {size_t{10}, size_t{32}, file.size() - 1}) {
    THashTable table(2);
    TMemoryStream in(file.data(), size);
    EXPECT_FALSE(table.LoadFromStream(&in)) << size;
  }
  std::string garbage = file;
  // Everything after the 32-byte header is overwritten, so the packed index cannot be read, yet
  // loading must still just return false.
  for (size_t i = 32; i < garbage.size(); ++i) garbage[i] = static_cast<char>(0xE7 ^ i);
  THashTable table(2);
  TMemoryStream in(garbage.data(), garbage.size());
  EXPECT_FALSE(table.LoadFromStream(&in));
}

} // namespace
} // namespace vel
