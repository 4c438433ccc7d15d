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
  return line.find('=') != std::string_view::npos && SJISSameText(NameOf(line), name);
}
} // namespace

void TNameValueList::LoadFromStream(TStream* stream) {
  if (!stream) return;
  std::string text(static_cast<size_t>(std::max<int64_t>(stream->Remaining(), 0)), '\0');
  text.resize(stream->Read(text.data(), text.size()));
  SetText(text);
}

void TNameValueList::SetText(std::string_view text) {
  lines_.clear();
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) {
      lines_.emplace_back(text.substr(pos));
      break;
    }
    lines_.emplace_back(text.substr(pos, end - pos));
    pos = end + 1;
    if (text[end] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
  }
}

std::string TNameValueList::Text() const {
  std::string text;
  for (const auto& line : lines_) {
    text += line;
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
  return line.substr(line.find('=') + 1);
}

void TNameValueList::SetValue(std::string_view name, std::string_view value) {
  if (value.empty()) {
    std::erase_if(lines_, [&](const std::string& line) { return HasName(line, name); });
    return;
  }
  std::string line = std::string(name) + "=" + std::string(value);
  const int index = IndexOfName(name);
  if (index < 0) lines_.push_back(std::move(line));
  else lines_[static_cast<size_t>(index)] = std::move(line);
}

} // namespace vel
