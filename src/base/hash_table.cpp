/*
 * Keeps a case-insensitive map from text keys to byte values and stores it as a ".hash" file. Add
 * and Get lower-case the key and reach its value offset through Locate, which checks the 32-slot
 * cache before the key's bucket; values lie back to back in one store addressed by those offsets.
 * SaveToStream writes a 32-byte header followed by the bucket lists and value store, packed with
 * BpeCompressStream and scrambled with kHashIndexKey. LoadFromStream undoes these steps in reverse
 * order and rebuilds the table through ParseIndex.
 */
#include "base/hash_table.h"

#include "base/bpe_stream.h"
#include "base/format_keys.h"
#include "base/scramble.h"
#include "base/sjis_text.h"
#include "base/stream_string.h"
#include "base/text_codes.h"
#include "base/whole_file.h"
#include "platform/sjis.h"

#include <algorithm>
#include <cstring>

namespace vel {

namespace {

constexpr char kSignature[] = "HashVer1.2";
constexpr size_t kSignatureSize = 16;
// The header is the 16-byte signature field followed by four u32 fields: bucket count, item count,
// store size and packed size.
constexpr size_t kHeaderSize = 32;

} // namespace

// At least one bucket, so the hash modulo never divides by zero.
THashTable::THashTable(uint32_t bucketCount) : buckets_(std::max<uint32_t>(bucketCount, 1)) {}

void THashTable::Clear() {
  for (auto& bucket : buckets_) bucket.clear();
  cache_.Clear();
  values_.clear();
  itemCount_ = 0;
}

int64_t THashTable::Locate(const std::string& name) {
  // Cached values are offset + 1, so 0 can only mean not cached; misses are never cached.
  if (const uint32_t cached = cache_.Get(name, 0); cached != 0) return static_cast<int64_t>(cached) - 1;
  for (const TEntry& entry : buckets_[StringHash(name) % buckets_.size()]) {
    if (entry.Name == name) {
      cache_.Put(name, static_cast<uint32_t>(entry.Offset + 1));
      return entry.Offset;
    }
  }
  return -1;
}

bool THashTable::Add(std::string_view key, const void* data, size_t size) {
  // The limit is checked first, so a full table refuses even an overwrite of a present key.
  if (itemCount_ >= kMaxItems) return false;
  if (!data) size = 0;
  const auto* bytes = static_cast<const uint8_t*>(data);
  const std::string name = SJISLowerCase(key);
  // A present key's value is written at its existing offset, and the store grows if the value
  // would run past its end.
  if (const int64_t offset = Locate(name); offset >= 0) {
    const auto start = static_cast<size_t>(offset);
    if (start + size > values_.size()) values_.resize(start + size);
    if (size > 0) std::memcpy(values_.data() + start, bytes, size);
    return true;
  }
  // Names are stored as stream strings and the store's size as a u32, and the
  // cache keeps offset + 1 in 32 bits: refuse what could not be saved or cached.
  if (name.size() > 0xFFFF || values_.size() + size >= UINT32_MAX) return false;
  const auto offset = static_cast<int64_t>(values_.size());
  buckets_[StringHash(name) % buckets_.size()].push_back(TEntry{name, offset});
  values_.insert(values_.end(), bytes, bytes + size);
  // Example: in an empty table, adding "A" with 2 bytes stores "a" at offset 0 and caches 1; a
  // second 2-byte key then gets offset 2 and caches 3.
  cache_.Put(name, static_cast<uint32_t>(offset + 1));
  ++itemCount_;
  return true;
}

bool THashTable::Get(std::string_view key, void* buffer, size_t size) {
  const int64_t offset = Locate(SJISLowerCase(key));
  if (offset < 0) return false;
  // With no buffer or size 0 the call only tests presence; otherwise a present key whose offset +
  // size passes the store's end still gives false.
  if (!buffer || size == 0) return true;
  if (static_cast<uint64_t>(offset) + size > values_.size()) return false;
  std::memcpy(buffer, values_.data() + offset, size);
  return true;
}

bool THashTable::LoadFromFile(const std::filesystem::path& fileName) {
  auto file = OpenFileForRead(fileName);
  if (!file) return false;
  const auto memory = ReadWhole(*file, TWholeFileKind::PackIndex);
  return LoadFromStream(memory.get());
}

bool THashTable::LoadFromStream(TStream* stream) {
  if (!stream) return false;
  // Cleared first, so every false return below leaves the table empty.
  Clear();
  uint8_t headerBytes[kHeaderSize];
  if (stream->Read(headerBytes, kHeaderSize) != kHeaderSize) return false;
  TMemoryStream header(headerBytes, kHeaderSize);
  std::string signature(reinterpret_cast<const char*>(headerBytes), kSignatureSize);
  // The signature field is cut at its first NUL and compared lower-cased.
  signature.resize(std::strlen(signature.c_str()));
  if (SJISLowerCase(signature) != "hashver1.2") throw EHashTableError(Sjis("ファイルヘッダが異なります"));
  header.SetPosition(kSignatureSize);
  if (header.ReadU32() != buckets_.size()) throw EHashTableError(Sjis("ハッシュテーブルの大きさが異なります"));
  const uint32_t itemCount = header.ReadU32();
  const uint32_t storeSize = header.ReadU32();
  const uint32_t packedSize = header.ReadU32();
  // Both limits are checked before anything is allocated, so a header cannot ask for more packed
  // bytes than the stream holds.
  if (itemCount > kMaxItems || packedSize > stream->Remaining()) return false;

  std::vector<uint8_t> packed(packedSize);
  if (stream->Read(packed.data(), packedSize) != packedSize) return false;
  ScrambleBlockDecode(packed.data(), packed.size(), kHashIndexKey);
  auto block = BpeCompressStream(std::make_unique<TMemoryStream>(std::move(packed)), true);
  if (!block || !ParseIndex(block->Bytes(), itemCount, storeSize)) {
    Clear();
    return false;
  }
  return true;
}

// Reads the unpacked index: per bucket a u16 count and (name, offset) pairs, then
// the value store. Every count, name, offset and the store must lie inside the
// block and agree with the header.
bool THashTable::ParseIndex(const std::vector<uint8_t>& block, uint32_t itemCount, uint32_t storeSize) {
  TMemoryStream in(block.data(), block.size());
  uint32_t total = 0;
  for (auto& bucket : buckets_) {
    uint16_t count = 0;
    if (!in.TryReadU16(count)) return false;
    if (total + count > itemCount) return false;
    total += count;
    bucket.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
      std::string name;
      uint64_t offset = 0;
      // An offset equal to storeSize is allowed, for an empty value at the store's end.
      if (!ReadStreamString(&in, name) || !in.TryReadU64(offset) || offset > storeSize) return false;
      bucket.push_back(TEntry{std::move(name), static_cast<int64_t>(offset)});
    }
  }
  // Bytes in the block after the store are ignored.
  if (total != itemCount || in.Remaining() < storeSize) return false;
  values_.resize(storeSize);
  in.ReadBuffer(values_.data(), storeSize);
  itemCount_ = itemCount;
  return true;
}

bool THashTable::SaveToStream(TStream* stream) const {
  if (!stream) return false;
  auto block = std::make_unique<TMemoryStream>();
  for (const auto& bucket : buckets_) {
    // The u16 count cannot wrap, since Add keeps the whole table to kMaxItems items.
    block->WriteU16(static_cast<uint16_t>(bucket.size()));
    for (const TEntry& entry : bucket) {
      WriteStreamString(block.get(), entry.Name);
      block->WriteU64(static_cast<uint64_t>(entry.Offset));
    }
  }
  if (!values_.empty()) block->WriteBuffer(values_.data(), values_.size());
  // The body is packed and scrambled before the header is written, because the header carries its
  // packed size.
  auto packed = BpeCompressStream(std::move(block), false);
  if (!packed) return false;
  ScrambleBlockEncode(packed->Memory(), static_cast<size_t>(packed->Size()), kHashIndexKey);

  uint8_t signature[kSignatureSize] = {};
  std::memcpy(signature, kSignature, sizeof kSignature - 1);
  stream->WriteBuffer(signature, kSignatureSize);
  stream->WriteU32(static_cast<uint32_t>(buckets_.size()));
  stream->WriteU32(itemCount_);
  stream->WriteU32(static_cast<uint32_t>(values_.size()));
  stream->WriteU32(static_cast<uint32_t>(packed->Size()));
  if (packed->Size() > 0) stream->WriteBuffer(packed->Memory(), static_cast<size_t>(packed->Size()));
  return true;
}

} // namespace vel
