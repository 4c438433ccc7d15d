#pragma once
#include "base/stream.h"
#include "base/string_cache.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// Raised by THashTable::LoadFromStream for a foreign file header or a table
// made for another bucket count.
class EHashTableError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Text keys (case-insensitive) mapped to small byte values, stored as a ".hash"
// file. Keys are kept lower-cased in StringHash buckets; the values lie back to
// back in one value store; a 32-slot cache remembers recent lookups.
class THashTable {
public:
  static constexpr uint32_t kMaxItems = 65535;

  explicit THashTable(uint32_t bucketCount);

  // Adds `key` with `size` bytes of `data`, or overwrites the value of a present
  // key. False (and nothing changes) once the table holds kMaxItems items.
  bool Add(std::string_view key, const void* data, size_t size);
  // True when `key` is present and `size` bytes of its value can be had; they
  // are then copied to `buffer` (nothing is copied for no buffer or size 0).
  bool Get(std::string_view key, void* buffer, size_t size);
  void Clear();

  // False when the file does not exist or is malformed; see LoadFromStream.
  bool LoadFromFile(const std::filesystem::path& fileName);
  // Replaces the table with the one stored in `stream`. Throws EHashTableError
  // for a foreign header or another bucket count; returns false for no stream
  // and for a file whose index does not hold together (the table is then left
  // empty).
  bool LoadFromStream(TStream* stream);
  bool SaveToStream(TStream* stream) const;

  uint32_t BucketCount() const { return static_cast<uint32_t>(buckets_.size()); }
  uint32_t ItemCount() const { return itemCount_; }

private:
  struct TEntry {
    std::string Name; // lower-cased
    int64_t Offset;   // into the value store
  };
  // Offset of the value of the lower-cased `name`, or -1.
  int64_t Locate(const std::string& name);
  bool ParseIndex(const std::vector<uint8_t>& block, uint32_t itemCount, uint32_t storeSize);

  std::vector<std::vector<TEntry>> buckets_;
  std::vector<uint8_t> values_;
  uint32_t itemCount_ = 0;
  // Lower-cased name -> value offset + 1 (0 is no entry).
  TStringCache cache_{32};
};

} // namespace vel
