/*
 * Turns a Windows-style Shift-JIS filter text into UTF-8 filters with case-blind glob patterns,
 * and applies the chooser's rules to a chosen path. ParseFileFilter splits at bars into name and
 * pattern pairs, then splits each pattern part at semicolons. Choose converts the path back to
 * Shift-JIS, adds the default extension when saving, and stores it in `file`. TChosenFiles keeps
 * recent paths without duplicates.
 */
#include "objects/dialogs/file_chooser.h"

#include "base/sjis_text.h"
#include "platform/sjis.h"

#include <cctype>

namespace vel {
namespace {

// The parts of a text split at "|" (never inside a two-byte character).
std::vector<std::string> SplitAtBars(std::string_view sjis) {
  std::vector<std::string> parts(1);
  // Steps by whole characters, so a trail byte equal to '|' inside a two-byte character is never
  // taken as a separator.
  for (size_t i = 0; i < sjis.size(); i += SJISCharSize(sjis, i)) {
    if (SJISCharSize(sjis, i) == 1 && sjis[i] == '|')
      parts.emplace_back();
    else
      parts.back().append(sjis.substr(i, SJISCharSize(sjis, i)));
  }
  return parts;
}

std::string Utf8Of(std::string_view sjis) { return SjisToUtf8(sjis).value_or(std::string(sjis)); }

} // namespace

std::vector<TFileFilter> ParseFileFilter(std::string_view sjis) {
  std::vector<TFileFilter> filters;
  if (sjis.empty()) return filters;
  const std::vector<std::string> parts = SplitAtBars(sjis);
  // Takes parts in name/pattern pairs, so an odd last part is skipped: "A|*.a|B" gives one filter.
  for (size_t i = 0; i + 1 < parts.size(); i += 2) {
    TFileFilter filter;
    filter.name = Utf8Of(parts[i]);
    const std::string patterns = Utf8Of(parts[i + 1]);
    size_t start = 0;
    // The <= also visits an empty tail after a final ';'. Empty patterns are dropped after
    // trimming, so "*.a; ;*.b;" gives two patterns.
    while (start <= patterns.size()) {
      const size_t end = patterns.find(';', start);
      std::string pattern = patterns.substr(start, end == std::string::npos ? std::string::npos : end - start);
      while (!pattern.empty() && pattern.front() == ' ') pattern.erase(pattern.begin());
      while (!pattern.empty() && pattern.back() == ' ') pattern.pop_back();
      if (!pattern.empty()) filter.patterns.push_back(std::move(pattern));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

std::string CaseInsensitivePattern(std::string_view pattern) {
  if (pattern == "*.*") return "*";
  std::string out;
  for (const char c : pattern) {
    const auto byte = static_cast<unsigned char>(c);
    // The byte check keeps bytes of multi-byte UTF-8 characters unbracketed.
    if (std::isalpha(byte) && byte < 0x80) {
      out += '[';
      out += static_cast<char>(std::tolower(byte));
      out += static_cast<char>(std::toupper(byte));
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

const std::string& FileNameRefusedMessage() { return Sjis("このファイル名は使用できません。"); }

std::string TFileChooserModel::Choose(std::string_view utf8Path) {
  std::optional<std::string> sjis = Utf8ToSjis(utf8Path);
  // An empty path is refused like an unconvertible one, and `file` is left as it was.
  if (!sjis || sjis->empty()) return FileNameRefusedMessage();
  if (save && !defaultExtension.empty()) {
    const size_t slash = sjis->find_last_of('/');
    const std::string_view name = std::string_view(*sjis).substr(slash == std::string::npos ? 0 : slash + 1);
    // Only the last path component is checked for a dot, so "dir.v/save" becomes "dir.v/save.dat"
    // when the default extension is dat.
    if (name.find('.') == std::string_view::npos) *sjis += "." + defaultExtension;
  }
  file = std::move(*sjis);
  return {};
}

void TChosenFiles::Remember(std::string_view sjisPath) {
  // Erasing an earlier copy first moves a repeated path to the newest end. Trimming happens only
  // when the list is still full, and drops the oldest.
  std::erase(files_, sjisPath);
  if (files_.size() == kKept) files_.erase(files_.begin());
  files_.emplace_back(sjisPath);
}

} // namespace vel
