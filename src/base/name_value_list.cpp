/*
 * Implements the name=value line list. Text from a stream or a string is split into lines and
 * charged to the data budget through a ticket that the list keeps with those lines. The lines are
 * then looked up, changed or written back with CR LF endings. Lookups scan in order and take the
 * first line whose text before "=" matches without regard to case. Lines added by Add or SetValue
 * are not charged to the held reservation.
 */
#include "base/name_value_list.h"

#include "base/sjis_text.h"
#include "base/stream.h"

#include <algorithm>

namespace vel {

namespace {
std::string_view NameOf(std::string_view line) {
  const size_t eq = line.find('=');
  return eq == std::string_view::npos ? std::string_view() : line.substr(0, eq);
}
bool HasName(std::string_view line, std::string_view name) {
  // Checking for "=" first keeps a line without one from matching an empty name.
  return line.find('=') != std::string_view::npos && SJISSameText(NameOf(line), name);
}

// Calls `visit` with every line of `text`.
template <typename TVisit>
void ForEachLine(std::string_view text, TVisit visit) {
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) {
      visit(text.substr(pos));
      break;
    }
    visit(text.substr(pos, end - pos));
    pos = end + 1;
    // A CR directly followed by LF is one break, so "a\r\n\rb" gives "a", "" and "b". A break at
    // the very end adds no line.
    if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
  }
}

} // namespace

bool TNameValueList::LoadFromStream(TStream* stream) {
  if (!stream) return true;
  // Bytes already in memory are read where they are.
  if (auto* memory = dynamic_cast<TMemoryStream*>(stream)) {
    // Position may lie past the end, so it is held to Size to keep the length non-negative. The
    // stream is then marked consumed, whether or not the budget accepts the lines.
    const int64_t at = std::min(memory->Position(), memory->Size());
    memory->SetPosition(memory->Size());
    return SetText(std::string_view(reinterpret_cast<const char*>(memory->Memory()) + at,
                                    static_cast<size_t>(memory->Size() - at)));
  }
  // This ticket covers only the read buffer. It is released on return, so while SetText runs both
  // it and the lines' own reservation are held.
  const int64_t size = std::max<int64_t>(stream->Remaining(), 0);
  TBudgetTicket text(TBudgetKind::DataBytes);
  if (!text.Reset(size)) return false;
  std::string bytes(static_cast<size_t>(size), '\0');
  // Read may return fewer bytes than asked, and the string shrinks to what arrived.
  bytes.resize(stream->Read(bytes.data(), bytes.size()));
  return SetText(bytes);
}

bool TNameValueList::SetText(std::string_view text) {
  // Counted first, so nothing is allocated for lines the budget cannot hold.
  int64_t bytes = 0;
  size_t count = 0;
  ForEachLine(text, [&](std::string_view line) {
    // Example: "a=1\r\nb=22" is two lines charged at 2 × sizeof(std::string) + 7 bytes.
    bytes += static_cast<int64_t>(sizeof(std::string) + line.size());
    ++count;
  });
  TBudgetTicket held(TBudgetKind::DataBytes);
  if (!held.Reset(bytes)) return false;
  std::vector<std::string> lines;
  lines.reserve(count);
  ForEachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
  // The lines and their reservation replace the old ones only after the budget accepts them, so a
  // refusal leaves the list as it was.
  lines_ = std::move(lines);
  held_ = std::move(held);
  return true;
}

TBudgetTicket TNameValueList::TakeLines(std::vector<std::string>& lines) {
  lines = std::move(lines_);
  // A moved-from vector has no specified contents, so it is cleared to leave the list empty.
  lines_.clear();
  return std::move(held_);
}

std::string TNameValueList::Text() const {
  std::string text;
  for (const auto& line : lines_) {
    text += line;
    // The last line gets CR LF too, which reloading turns into no extra line.
    text += "\r\n";
  }
  return text;
}

void TNameValueList::SaveToStream(TStream& stream) const {
  const std::string text = Text();
  stream.WriteBuffer(text.data(), text.size());
}

int TNameValueList::IndexOfName(std::string_view name) const {
  for (size_t i = 0; i < lines_.size(); ++i)
    if (HasName(lines_[i], name)) return static_cast<int>(i);
  return -1;
}

std::string TNameValueList::Value(std::string_view name) const {
  const int index = IndexOfName(name);
  if (index < 0) return {};
  const std::string& line = lines_[static_cast<size_t>(index)];
  // IndexOfName only matches lines holding "=", so the find always succeeds. The value is
  // everything after the first "=", including any later "=".
  return line.substr(line.find('=') + 1);
}

void TNameValueList::SetValue(std::string_view name, std::string_view value) {
  if (value.empty()) {
    std::erase_if(lines_, [&](const std::string& line) { return HasName(line, name); });
    return;
  }
  std::string line = std::string(name) + "=" + std::string(value);
  const int index = IndexOfName(name);
  // A new line keeps the caller's spelling of the name, and an existing line takes it on.
  if (index < 0) lines_.push_back(std::move(line));
  else lines_[static_cast<size_t>(index)] = std::move(line);
}

} // namespace vel
