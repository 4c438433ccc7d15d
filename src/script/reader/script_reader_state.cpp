/*
 * Saves a reader's place in its script and its replace-rule state to a stream, and restores them.
 * Short strings are fixed blocks of kShortStringMax + 1 bytes: a length byte, the text, and zero
 * fill. SaveToStream writes file name, label, line offset and column, then the replace flag, the
 * two prefixes, the line text and the rules. ReadSavedPosition and LoadFromStream read them back
 * in that same order. Everything is read into locals first, so a read that fails leaves the
 * members as they were.
 */
#include "base/sjis_text.h"
#include "base/stream.h"
#include "base/stream_string.h"
#include "script/reader/script_reader.h"

#include <array>

namespace vel {

namespace {

// A short string: a length byte and 127 bytes, unused bytes zero.
void WriteShortString(TStream& stream, std::string_view text) {
  std::array<uint8_t, TVelReader::kShortStringMax + 1> block{};
  // Cut at a character boundary so that a two-byte character never loses its second byte.
  const std::string cut = CutShortString(text);
  block[0] = static_cast<uint8_t>(cut.size());
  std::copy(cut.begin(), cut.end(), block.begin() + 1);
  stream.WriteBuffer(block.data(), block.size());
}

bool ReadShortString(TStream& stream, std::string& text) {
  std::array<uint8_t, TVelReader::kShortStringMax + 1> block{};
  if (stream.Read(block.data(), block.size()) != block.size()) return false;
  // A corrupt length byte is capped, so the copy never reaches past the block.
  const size_t length = std::min<size_t>(block[0], TVelReader::kShortStringMax);
  text.assign(reinterpret_cast<const char*>(block.data()) + 1, length);
  return true;
}

} // namespace

// Keeps the longest run of whole characters that ends within kShortStringMax bytes. For example,
// 126 single-byte characters followed by a two-byte one give next = 128, which is over 127, so the
// result is the first 126 bytes.
std::string CutShortString(std::string_view text) {
  size_t end = 0;
  while (end < text.size()) {
    const size_t next = end + SJISCharSize(text, end);
    if (next > TVelReader::kShortStringMax) break;
    end = next;
  }
  return std::string(text.substr(0, end));
}

bool TVelReader::ReadSavedPosition(TStream& stream, TSavedPosition& position) {
  return ReadShortString(stream, position.fileName) && ReadShortString(stream, position.label) &&
         stream.TryReadI32(position.lineOffset) && stream.TryReadI32(position.column);
}

void TVelReader::SaveToStream(TStream& stream) const {
  WriteShortString(stream, fileName_);
  WriteShortString(stream, GetLabelName());
  stream.WriteI32(GetLineOffset());
  stream.WriteI32(column_);
  stream.WriteU8(replaceEnabled_ ? 1 : 0);
  WriteShortString(stream, textLinePrefix_);
  WriteShortString(stream, emptyLinePrefix_);
  WriteStreamString(&stream, lineText_);
  stream.WriteI32(static_cast<int32_t>(rules_.size()));
  for (const TReplaceData& rule : rules_) {
    WriteStreamString(&stream, rule.pattern);
    WriteStreamString(&stream, rule.replacement);
    stream.WriteI32(rule.kind);
  }
}

bool TVelReader::LoadFromStream(TStream& stream) {
  TSavedPosition position;
  std::string textPrefix, emptyPrefix, lineText;
  int32_t ruleCount = 0;
  uint8_t replaceEnabled = 0;
  // The order must match SaveToStream exactly; ReadSavedPosition covers its first four fields.
  if (!ReadSavedPosition(stream, position) || !stream.TryReadU8(replaceEnabled) ||
      !ReadShortString(stream, textPrefix) || !ReadShortString(stream, emptyPrefix) ||
      !ReadStreamString(&stream, lineText) || !stream.TryReadI32(ruleCount))
    return false;
  // Each rule takes at least 8 bytes (two empty stream strings and its kind).
  if (ruleCount < 0 || ruleCount > stream.Remaining() / 8) return false;
  // The count was bounded by the remaining bytes, so a corrupt count cannot make this allocation
  // huge.
  std::vector<TReplaceData> rules(ruleCount);
  for (TReplaceData& rule : rules) {
    if (!ReadStreamString(&stream, rule.pattern) || !ReadStreamString(&stream, rule.replacement) ||
        !stream.TryReadI32(rule.kind))
      return false;
  }
  // A reader saved without a script has none again.
  if (position.fileName.empty()) Reset();
  rules_ = std::move(rules);
  replaceEnabled_ = replaceEnabled != 0;
  textLinePrefix_ = std::move(textPrefix);
  emptyLinePrefix_ = std::move(emptyPrefix);
  lineText_ = std::move(lineText);
  if (position.fileName.empty()) return true;
  // The members are already replaced at this point; a script that fails to load or a label that
  // cannot be found still returns false.
  return LoadScript(position.fileName, true) && JumpToLabel(position.label, position.lineOffset, position.column);
}

} // namespace vel
