#pragma once
#include "base/hash_table.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vel {

class TStream;

// A read log: text keys (case-insensitive) mapped to int32 values, kept in a
// 256-bucket hash table and stored in its ".hash" stream form. The read-line
// log maps a tracked label to the highest line offset shown in it; the
// read-file log maps a data file to the number of times it was read.
class TLabelLog {
public:
  static constexpr uint32_t kBucketCount = 256;

  TLabelLog() : table_(kBucketCount) {}

  // Without `force`, a stored value of at least `value` is kept and the result
  // is false. Otherwise `value` is stored and the result is true (also when a
  // full table drops a new key: the value was still newer than what is known).
  bool SetMaxLine(std::string_view key, int32_t value, bool force = false);
  // The stored value, or -1 when the key is absent.
  int32_t GetMaxLine(std::string_view key);

  void Clear() {
    Forget();
    table_.Clear();
  }
  bool SaveToStream(TStream* stream) const { return table_.SaveToStream(stream); }
  // The hash table's own load: throws EHashTableError for a foreign header or
  // bucket count; false for no stream or a broken index.
  bool LoadFromStream(TStream* stream) {
    Forget();
    return table_.LoadFromStream(stream);
  }

private:
  void Remember(std::string_view key, int32_t value);
  void Forget() { lastKey_.reset(); }

  THashTable table_;
  // The key last read or written, byte for byte, with its value (-1: absent):
  // the read-line recorder asks for the same label's key line after line.
  std::optional<std::string> lastKey_;
  int32_t lastValue_ = -1;
};

// The read-line recorder, called for each line that becomes current in a
// tracked label: raises the label's highest line unless recording is
// suspended. True when a line not read before was recorded; read-skipping
// must then stop there.
bool RecordReadLine(TLabelLog& log, std::string_view key, int32_t lineOffset, bool suspended);

// The read-file recorder: its suspended flag and up to 64 watch patterns of at
// most 15 bytes, saved with each game as one 1025-byte block.
class TFileRecorder {
public:
  static constexpr size_t kPatternCount = 64;
  static constexpr size_t kPatternMax = 15;
  static constexpr size_t kBlockSize = 1 + kPatternCount * (kPatternMax + 1);
  static constexpr int32_t kMaxCount = 0xFFFFFF;

  // Counts one read of `fileName` unless recording is suspended, the file lies
  // under "system\" or its lower-cased name contains none of the patterns. The
  // count stays within 1 .. kMaxCount.
  void Record(TLabelLog& log, std::string_view fileName) const;

  // Lower-cases the pattern, cuts it to 15 bytes (never inside a two-byte
  // character) and puts it into the first empty slot; nothing when all are used.
  void AddPattern(std::string_view pattern);
  // Empties every slot holding exactly `pattern`.
  void RemovePattern(std::string_view pattern);
  // Resumes recording and empties every slot.
  void Reset();

  bool Suspended() const { return suspended_; }
  void SetSuspended(bool suspended) { suspended_ = suspended; }
  const std::array<std::string, kPatternCount>& Patterns() const { return patterns_; }

  // The suspended byte, then each pattern as a short string of 16 bytes.
  void SaveToStream(TStream& stream) const;
  // Reads what SaveToStream wrote; false at a short read (nothing then changes).
  bool LoadFromStream(TStream& stream);

private:
  bool suspended_ = false;
  std::array<std::string, kPatternCount> patterns_;
};

} // namespace vel
