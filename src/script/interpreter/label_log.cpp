/*
 * TLabelLog keeps a per-key int32 in table_ as four little-endian bytes and caches the last key
 * read or written, so repeated queries for one key skip the table. TFileRecorder counts the
 * recordings of files whose lower-cased names contain one of its patterns and keeps the counts in
 * the same log. Its patterns sit in fixed slots, where an empty slot is free, and are saved as one
 * fixed-size block.
 */
#include "script/interpreter/label_log.h"

#include "base/sjis_text.h"
#include "base/stream.h"

#include <algorithm>

namespace vel {

namespace {

constexpr std::string_view kSystemFolderPrefix = "system\\";

} // namespace

bool TLabelLog::SetMaxLine(std::string_view key, int32_t value, bool force) {
  // Unless forced, the value must be higher: with 5 stored, a value of 5 returns false.
  if (!force && GetMaxLine(key) >= value) return false;
  const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                            static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
  // The cache follows the table only when Add succeeds; otherwise it is dropped so the next
  // GetMaxLine reads the table.
  if (table_.Add(key, bytes, sizeof bytes))
    Remember(key, value);
  else
    Forget();
  return true;
}

int32_t TLabelLog::GetMaxLine(std::string_view key) {
  if (lastKey_ && *lastKey_ == key) return lastValue_;
  uint8_t bytes[4];
  int32_t value = -1;
  if (table_.Get(key, bytes, sizeof bytes))
    value = static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                 static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
  // A miss is cached as -1 too.
  Remember(key, value);
  return value;
}

void TLabelLog::Remember(std::string_view key, int32_t value) {
  // The optional string is made once and then reassigned, which reuses its storage.
  if (!lastKey_) lastKey_.emplace();
  lastKey_->assign(key);
  lastValue_ = value;
}

bool RecordReadLine(TLabelLog& log, std::string_view key, int32_t lineOffset, bool suspended) {
  return !suspended && log.SetMaxLine(key, lineOffset);
}

void TFileRecorder::Record(TLabelLog& log, std::string_view fileName) const {
  if (suspended_) return;
  const std::string name = SJISLowerCase(fileName);
  // The prefix test runs on the lower-cased name, so any case of the system folder is skipped.
  if (name.starts_with(kSystemFolderPrefix)) return;
  const bool watched = std::any_of(patterns_.begin(), patterns_.end(), [&](const std::string& pattern) {
    return !pattern.empty() && name.find(pattern) != std::string::npos;
  });
  if (!watched) return;
  // A file not yet in the log reads -1, so its first count is 0, raised by the clamp to 1.
  const int64_t count = std::clamp<int64_t>(int64_t{log.GetMaxLine(name)} + 1, 1, kMaxCount);
  log.SetMaxLine(name, static_cast<int32_t>(count), true);
}

void TFileRecorder::AddPattern(std::string_view pattern) {
  const std::string lower = SJISLowerCase(pattern);
  size_t end = 0;
  while (end < lower.size() && end + SJISCharSize(lower, end) <= kPatternMax) end += SJISCharSize(lower, end);
  const auto slot = std::find_if(patterns_.begin(), patterns_.end(), [](const std::string& p) { return p.empty(); });
  // Dropped when no slot is free; duplicates may take several slots.
  if (slot != patterns_.end()) *slot = lower.substr(0, end);
}

void TFileRecorder::RemovePattern(std::string_view pattern) {
  // Matches the stored text exactly, so the argument must be in its lower-cased, truncated form;
  // each matching slot is emptied.
  for (std::string& slot : patterns_)
    if (slot == pattern) slot.clear();
}

void TFileRecorder::Reset() {
  suspended_ = false;
  for (std::string& slot : patterns_) slot.clear();
}

void TFileRecorder::SaveToStream(TStream& stream) const {
  // Byte 0 holds the suspended flag, then each slot has a length byte and kPatternMax bytes, with
  // unused bytes left zero.
  uint8_t block[kBlockSize] = {};
  block[0] = suspended_ ? 1 : 0;
  for (size_t i = 0; i < kPatternCount; ++i) {
    uint8_t* field = block + 1 + i * (kPatternMax + 1);
    const size_t length = std::min(patterns_[i].size(), kPatternMax);
    field[0] = static_cast<uint8_t>(length);
    std::copy_n(patterns_[i].begin(), length, field + 1);
  }
  stream.WriteBuffer(block, sizeof block);
}

bool TFileRecorder::LoadFromStream(TStream& stream) {
  uint8_t block[kBlockSize];
  // A short read returns before anything is assigned, so the recorder keeps its state.
  if (stream.Read(block, sizeof block) != sizeof block) return false;
  suspended_ = block[0] != 0;
  for (size_t i = 0; i < kPatternCount; ++i) {
    const uint8_t* field = block + 1 + i * (kPatternMax + 1);
    patterns_[i].assign(reinterpret_cast<const char*>(field) + 1, std::min<size_t>(field[0], kPatternMax));
  }
  return true;
}

} // namespace vel

