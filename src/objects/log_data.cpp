/*
 * Keeps a fixed ring of backlog pages and turns their markup text into plain text. Add writes at
 * position_ and advances it modulo kEntryCount, while count_ grows up to kEntryCount. Entry counts
 * back from the slot just before position_, so both fields must stay consistent for reads to land
 * on written slots. Plain text comes from walking Shift JIS tokens, where a bracketed tag
 * contributes only the text of a few tag kinds. Saving writes every slot, used or not, so loading
 * reads back a fixed number of records after the two counters.
 */
#include "objects/log_data.h"

#include "base/sjis_text.h"
#include "base/split_text.h"
#include "base/stream.h"
#include "base/stream_string.h"
#include "base/system_data.h"

#include <charconv>
#include <vector>

namespace vel {

namespace {

// The last group index, which GetSpeakerVoiceIndex returns when no actor list matches the name.
constexpr int kNoVoiceGroup = kActorCount - 1;

// The end of the markup token starting at `pos`: one character, or for "[" the
// whole tag up to its matching "]" (brackets nest; an open tag runs to the end).
size_t TokenEnd(std::string_view text, size_t pos) {
  // Non-tag characters advance by their Shift JIS size, and the size == 1 checks below do the same
  // for brackets, so a trail byte equal to '[' or ']' is never taken as a bracket. Example:
  // "[a[b]c]" reaches depth 2 at index 2, drops to 1 at index 4 and to 0 at index 6, so the token
  // ends at 7.
  if (text[pos] != '[') return pos + SJISCharSize(text, pos);
  int depth = 1;
  size_t i = pos + 1;
  while (i < text.size()) {
    const size_t size = SJISCharSize(text, i);
    if (size == 1 && text[i] == '[') ++depth;
    else if (size == 1 && text[i] == ']' && --depth < 1) return i + 1;
    i += size;
  }
  return text.size();
}

// Strips every byte at or below the space character from both ends, so control characters go too.
std::string_view TrimTag(std::string_view tag) {
  while (!tag.empty() && static_cast<unsigned char>(tag.front()) <= ' ') tag.remove_prefix(1);
  while (!tag.empty() && static_cast<unsigned char>(tag.back()) <= ' ') tag.remove_suffix(1);
  return tag;
}

// The items of a tag: its name first.
std::vector<std::string> TagItems(std::string_view tag) {
  tag = TrimTag(tag);
  // Drops the outer brackets; a tag of two bytes or fewer, such as "[]", is split with its
  // brackets left on.
  if (tag.size() > 2) tag = tag.substr(1, tag.size() - 2);
  return SplitText(",", tag, false, false, 0);
}

// Accepts one leading '+', which from_chars alone rejects. Any trailing character, overflow or
// empty item gives 0: " +12 " gives 12, while "12px" gives 0.
int32_t TagNumber(std::string_view item) {
  item = TrimTag(item);
  int32_t value = 0;
  if (!item.empty() && item.front() == '+') item.remove_prefix(1);
  const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
  return error == std::errc() && end == item.data() + item.size() ? value : 0;
}

// The text a tag contributes to the plain text.
std::string TagText(std::string_view tag) {
  const std::vector<std::string> items = TagItems(tag);
  if (items.empty()) return {};
  const std::string& name = items[0];
  // The slice that SJISCopy takes from character 1, with a count given by the second item, is
  // itself stripped of markup, so tags nested in the argument are handled recursively.
  if (name == "lim" && items.size() >= 3) return PlainLogText(SJISCopy(items[2], 1, TagNumber(items[1])));
  // For rb only the base text in items[1] is kept; the ruby reading after it is dropped.
  if ((name == "pc" || name == "pr" || name == "rb") && items.size() >= 2) return PlainLogText(items[1]);
  return {};
}

// Walks tokens forward from the start, because Shift JIS cannot be scanned backward reliably.
// Returns 0 for empty text.
size_t LastTokenStart(std::string_view text) {
  size_t last = 0;
  for (size_t pos = 0; pos < text.size(); pos = TokenEnd(text, pos)) last = pos;
  return last;
}

// Cuts trailing line-break tags ("[n]", "[np,..]", "[nn]" ...).
std::string WithoutTrailingBreaks(std::string_view text) {
  // Repeats while the last token is a closed tag beginning "[n": "Hi[n][np,50]" becomes "Hi[n]"
  // and then "Hi". An unterminated tag that runs to the end does not end in ']' and is kept.
  for (size_t last = LastTokenStart(text); !text.empty() && text.back() == ']' && text[last] == '[' &&
                                            last + 1 < text.size() && text[last + 1] == 'n';
       last = LastTokenStart(text))
    text = text.substr(0, last);
  return std::string(text);
}

// What a missing entry reads as: empty texts and zero numbers.
const TLogEntry& EmptyEntry() {
  // Built once. VoiceVolume is zeroed because a default TLogEntry holds 255, so reads out of range
  // report zero volume.
  static const TLogEntry empty = [] {
    TLogEntry entry;
    entry.VoiceVolume = 0;
    return entry;
  }();
  return empty;
}

// Fields are read in the order SaveToStream writes them. The && chain stops at the first short
// read and returns false, leaving the later fields of entry as they were.
bool ReadEntry(TStream& stream, TLogEntry& entry) {
  return ReadStreamString(&stream, entry.Name) && ReadStreamString(&stream, entry.Text) &&
         ReadStreamString(&stream, entry.Voice) && stream.TryReadI32(entry.VoiceSkipSilence) &&
         stream.TryReadI32(entry.VoiceSeek) && stream.TryReadI32(entry.VoiceVolume) &&
         stream.TryReadI32(entry.VoiceAGCLevel);
}

} // namespace

// Tags are replaced by TagText, which can call back here for markup inside its arguments. Every
// other character, single or double byte, is copied unchanged.
std::string PlainLogText(std::string_view text) {
  std::string plain;
  for (size_t pos = 0; pos < text.size();) {
    const size_t end = TokenEnd(text, pos);
    if (text[pos] == '[') plain += TagText(text.substr(pos, end - pos));
    else plain.append(text.substr(pos, end - pos));
    pos = end;
  }
  return plain;
}

void TVelLogData::Add(std::string_view text, std::string_view name, int32_t gainLevel, int32_t volume,
                      int32_t skipSilence, int32_t seek, std::string_view voice) {
  // An empty text leaves the ring, the position and the count all unchanged.
  if (text.empty()) return;
  TLogEntry& entry = entries_[static_cast<size_t>(position_)];
  entry.Name = name;
  entry.Text = WithoutTrailingBreaks(text);
  entry.Voice = voice;
  entry.VoiceSkipSilence = skipSilence;
  entry.VoiceSeek = seek;
  entry.VoiceVolume = volume;
  entry.VoiceAGCLevel = gainLevel;
  // Wraps from 255 back to 0. After 300 adds, position_ is 44 and count_ stays at 256.
  position_ = (position_ + 1) % kEntryCount;
  if (count_ < kEntryCount) ++count_;
}

void TVelLogData::Clear() {
  // Slots are reset to TLogEntry defaults, so emptied slots hold VoiceVolume 255, unlike
  // EmptyEntry.
  entries_.fill(TLogEntry{});
  count_ = 0;
  position_ = 0;
}

const TLogEntry& TVelLogData::Entry(int n) const {
  if (n < 0 || n >= count_) return EmptyEntry();
  // The newest entry sits one slot behind the write position. Example: position_ 2 and n 5 give
  // -4, which wraps to 252.
  int index = position_ - n - 1;
  if (index < 0) index += kEntryCount;
  return entries_[static_cast<size_t>(index)];
}

std::string TVelLogData::GetPlainText(int n) const { return PlainLogText(Entry(n).Text); }

// All 256 slots are written whatever count_ is, so the saved record always has the same size.
void TVelLogData::SaveToStream(TStream& stream) const {
  stream.WriteI32(count_);
  stream.WriteI32(position_);
  for (const TLogEntry& entry : entries_) {
    WriteStreamString(&stream, entry.Name);
    WriteStreamString(&stream, entry.Text);
    WriteStreamString(&stream, entry.Voice);
    stream.WriteI32(entry.VoiceSkipSilence);
    stream.WriteI32(entry.VoiceSeek);
    stream.WriteI32(entry.VoiceVolume);
    stream.WriteI32(entry.VoiceAGCLevel);
  }
}

bool TVelLogData::LoadFromStream(TStream& stream) {
  int32_t count = 0;
  int32_t position = 0;
  if (!stream.TryReadI32(count) || !stream.TryReadI32(position)) return false;
  // Both numbers are checked before any member changes. Position 256 is refused because it has to
  // name a slot.
  if (count < 0 || count > kEntryCount || position < 0 || position >= kEntryCount) return false;
  // Reads into a local array, so a failure partway through leaves the current log untouched.
  std::array<TLogEntry, kEntryCount> entries;
  for (TLogEntry& entry : entries)
    if (!ReadEntry(stream, entry)) return false;
  entries_ = std::move(entries);
  count_ = count;
  position_ = position;
  return true;
}

// Scans groups in index order and each group's names in order. A "*" matches any name, so the
// first group holding "*" takes every name that no earlier entry matched. Names are compared with
// SJISSameText.
int GetSpeakerVoiceIndex(std::string_view name) {
  for (int i = 0; i < kActorCount; ++i)
    for (const std::string& actor : SystemConfig.ActorNames[static_cast<size_t>(i)])
      if (actor == "*" || SJISSameText(actor, name)) return i;
  return kNoVoiceGroup;
}

} // namespace vel
