/*
 * Keeps a list of texts that are unique under a case-insensitive compare, in the order they were
 * added, and builds the script's search directories on it. Saving writes the count and then each
 * text; TVelPath adds its lock byte after them. Resolve takes the name as it stands or directory +
 * name, asking the exists callback at each step, and tells the found callback of the result only
 * when asked to.
 */
#include "script/interpreter/search_path.h"

#include "base/sjis_text.h"
#include "base/stream.h"
#include "base/stream_string.h"

namespace vel {

namespace {

// True when the last character is a backslash of its own, not the second byte
// of a two-byte character.
bool EndsWithBackslash(std::string_view s) {
  size_t last = std::string_view::npos;
  // Stepping by SJISCharSize leaves `last` at the start of the final character, so a backslash
  // byte that is the second half of a two-byte character is not taken for a separator.
  for (size_t pos = 0; pos < s.size(); pos += SJISCharSize(s, pos)) last = pos;
  return last != std::string_view::npos && last + 1 == s.size() && s[last] == '\\';
}

} // namespace

// --- TVelStringList ---

void TVelStringList::Clear() { items_.clear(); }

void TVelStringList::Add(std::string_view text) {
  if (IndexOf(text) < 0) items_.emplace_back(text);
}

void TVelStringList::Remove(std::string_view text) {
  const int index = IndexOf(text);
  if (index >= 0) items_.erase(items_.begin() + index);
}

int TVelStringList::IndexOf(std::string_view text) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (SJISSameText(items_[i], text)) return static_cast<int>(i);
  return -1;
}

bool TVelStringList::SaveToStream(TStream* stream) const {
  if (!stream) return false;
  stream->WriteI32(Count());
  for (const std::string& item : items_) WriteStreamString(stream, item);
  return true;
}

bool TVelStringList::LoadFromStream(TStream* stream) {
  Clear();
  if (!stream) return false;
  int32_t count = 0;
  // Each entry takes at least its 2-byte length.
  if (!stream->TryReadI32(count) || count < 0 || count > stream->Remaining() / 2) return false;
  std::string item;
  for (int32_t i = 0; i < count; ++i) {
    if (!ReadStreamString(stream, item)) return false;
    // Qualified, so a loaded path keeps its directories exactly as saved, with no backslash added;
    // an entry equal to an earlier one is dropped.
    TVelStringList::Add(item);
  }
  return true;
}

// --- TVelPath ---

void TVelPath::Clear() {
  TVelStringList::Clear();
  lock_ = 0;
}

void TVelPath::Add(std::string_view directory) {
  // "data" is stored as "data\\", and an empty entry stays empty.
  if (directory.empty() || EndsWithBackslash(directory)) {
    TVelStringList::Add(directory);
  } else {
    TVelStringList::Add(std::string(directory) + '\\');
  }
}

bool TVelPath::SaveToStream(TStream* stream) const {
  if (!TVelStringList::SaveToStream(stream)) return false;
  stream->WriteU8(lock_);
  return true;
}

bool TVelPath::LoadFromStream(TStream* stream) {
  Clear();
  // Clear resets the lock, and the lock byte is read only after the whole list.
  return TVelStringList::LoadFromStream(stream) && stream->TryReadU8(lock_);
}

std::string TVelPath::Resolve(std::string_view name, bool notify) const {
  // Without an exists callback nothing can be found.
  if (!exists_) return {};
  std::string candidate(name);
  // For "a.png" with directories "img\\" and "data\\", the names tried are "a.png", "img\\a.png"
  // and then "data\\a.png".
  if (!exists_(candidate)) {
    candidate.clear();
    for (const std::string& directory : Items()) {
      std::string path = directory + std::string(name);
      if (exists_(path)) {
        candidate = std::move(path);
        break;
      }
    }
    if (candidate.empty()) return {};
  }
  if (notify && found_) found_(candidate);
  return candidate;
}

} // namespace vel
