/*
 * Reads a script file with its "@@@" includes into one flat list of comment-free lines, indexes
 * its "@@" label lines, and hands out commands from a current line and column. LoadScript resets
 * the lines and labels and calls ReadFile, which recurses into includes. JumpTo and JumpToLabel
 * check a target with HasLine before GoToLine makes a line current and applies the replacement
 * library, the replace rules and the prefixes to tracked lines. GetNextCommand cuts commands from
 * that line and calls NextLine once its column passes the end. FindLabel answers through a 16-slot
 * cache of recent names, which is emptied wherever the labels change.
 */
#include "script/reader/script_reader.h"

#include "base/data_access.h"
#include "base/error_log.h"
#include "base/sjis_text.h"
#include "base/text_codes.h"
#include "platform/sjis.h"
#include "script/reader/script_replace.h"
#include "script/reader/split_arguments.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace vel {

namespace {

// Set while a script is read only to be looked at: its problems are not reported.
bool silentLoad = false;

void ReportLoad(std::string_view message) {
  if (!silentLoad) LogError("ScriptLoad:" + std::string(message));
}

// The text's lines: a line ends at CR LF, LF or a lone CR; a zero byte ends the
// text; a break at the very end adds no empty line.
std::vector<std::string_view> SplitLines(std::string_view text) {
  // Everything from the first zero byte on is ignored.
  text = text.substr(0, text.find('\0'));
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r' && text[i] != '\n') continue;
    lines.push_back(text.substr(start, i - start));
    // CR LF counts as one break: "a\r\nb\rc\n" gives "a", "b" and "c", and the final LF adds no
    // empty line because start then equals the size.
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// Drops TABs, and a "//" comment outside quotes and braces with the rest of the line.
std::string StripLineComment(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  bool inQuotes = false;
  int depth = 0;
  for (size_t i = 0; i < line.size();) {
    const char c = line[i];
    const size_t size = SJISCharSize(line, i);
    // A two-byte character is copied whole, so its second byte is never taken for a quote, brace,
    // TAB or slash.
    if (size == 2) {
      out.append(line.substr(i, 2));
      i += 2;
      continue;
    }
    ++i;
    if (c == '\t') continue;
    if (c == '"') {
      inQuotes = !inQuotes;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      if (depth > 0) --depth;
    } else if (c == '/' && !inQuotes && depth == 0 && i < line.size() && line[i] == '/') {
      break;
    }
    out += c;
  }
  return out;
}

// Drops "/* ... */" comments, which may span lines (`inComment` carries over).
std::string StripBlockComment(std::string_view line, bool& inComment) {
  std::string out;
  out.reserve(line.size());
  for (size_t i = 0; i < line.size();) {
    const bool pair = i + 1 < line.size();
    if (!inComment && pair && line[i] == '/' && line[i + 1] == '*') {
      inComment = true;
      i += 2;
    } else if (inComment && pair && line[i] == '*' && line[i + 1] == '/') {
      inComment = false;
      i += 2;
    } else {
      if (!inComment) out += line[i];
      ++i;
    }
  }
  return out;
}

// The bytes that matter when a command is cut from a line: lead bytes, braces,
// double quotes and backslashes.
constexpr std::array<bool, 256> MakeCommandBytes() {
  std::array<bool, 256> bytes{};
  // Lead bytes are marked so that the command scanner steps over both bytes of a character whose
  // second byte might equal a backslash, brace or quote.
  for (int b = 0; b < 256; ++b) bytes[b] = IsSJISLeadByte(static_cast<unsigned char>(b));
  bytes['{'] = bytes['}'] = bytes['"'] = bytes['\\'] = true;
  return bytes;
}

constexpr std::array<bool, 256> kCommandBytes = MakeCommandBytes();

// A slot for a non-empty text among `count` (a power of two): cheap, from its
// length and three of its bytes.
size_t RecentSlot(std::string_view text, size_t count) {
  const auto byte = [&](size_t i) { return static_cast<size_t>(static_cast<unsigned char>(text[i])); };
  // For "@@a" (size 3, bytes 64, 64, 97): 3*31 + 64*7 + 64*3 + 97 = 830, and 830 & 15 gives slot
  // 14; an empty text would read out of range, so callers skip it.
  return (text.size() * 31 + byte(0) * 7 + byte(text.size() / 2) * 3 + byte(text.size() - 1)) & (count - 1);
}

// Whether the name is "self" in any case of its letters, as SJISSameText would
// answer, without making lower-cased copies (a lead byte matches none of them).
bool IsSelf(std::string_view name) {
  constexpr std::string_view kSelf = "self";
  if (name.size() != kSelf.size()) return false;
  for (size_t i = 0; i < kSelf.size(); ++i) {
    // Only ASCII capitals are folded, so any other byte, a lead byte included, makes the
    // comparison fail.
    const char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] - 'A' + 'a') : name[i];
    if (c != kSelf[i]) return false;
  }
  return true;
}

} // namespace

TVelReader::TVelReader() {
  Reset();
  // Reset leaves the rules alone, so the constructor clears them and sets the replacement defaults
  // separately.
  ClearReplaceRules();
}

void TVelReader::Reset() {
  lines_.reset();
  labels_.clear();
  labelIndex_.clear();
  ForgetRecentLabels();
  lineText_.clear();
  fileName_.clear();
  textLinePrefix_.clear();
  emptyLinePrefix_.clear();
  lineOffset_ = 0;
  column_ = 0;
  currentLine_ = -1;
  currentLabel_ = -1;
}

const std::vector<std::string>& TVelReader::Lines() const {
  static const std::vector<std::string> none;
  return lines_ ? *lines_ : none;
}

bool TVelReader::LoadScript(std::string_view fileName, bool force) {
  // Without force, a name equal to the loaded one, exactly or ignoring case, keeps the script,
  // labels and position as they are.
  if (!force && (fileName == fileName_ || SJISSameText(fileName, fileName_))) return true;
  // From here the old lines and labels are gone even when the read fails; JumpTo saves them
  // beforehand for that reason.
  lines_.emplace();
  currentLabel_ = -1;
  labels_.clear();
  labelIndex_.clear();
  ForgetRecentLabels();
  std::vector<std::string> includes;
  const std::string name(fileName);
  const bool ok = ReadFile(name, includes);
  if (includes.size() < kIncludeCycleReadings) {
    if (ok) fileName_ = CutShortString(name);
    else ReportLoad(Sjis("ファイル読み込みに失敗しました。"));
  } else {
    ReportLoad(Sjis("インクルードファイルの無限循環エラーです。"));
  }
  return ok;
}

bool TVelReader::ReadFile(const std::string& name, std::vector<std::string>& includes) {
  // A cycle of plain "@@@" includes recurses until 101 names are recorded; the next reading stops
  // here, and LoadScript, seeing at least 100 names, reports a cycle.
  if (includes.size() >= kMaxIncludeReadings) return false;
  includes.push_back(name);
  const std::unique_ptr<TMemoryStream> stream = OpenDataStreamLogged(name);
  if (!stream) {
    ReportLoad(Sjis("指定されたファイルが見つかりません:") + name);
    return false;
  }
  const std::string_view text(reinterpret_cast<const char*>(stream->Memory()), stream->Bytes().size());
  const std::string lowerName = SJISLowerCase(name);
  bool inComment = false;
  const std::vector<std::string_view> raw = SplitLines(text);
  for (size_t i = 0; i < raw.size(); ++i) {
    std::string line = StripBlockComment(StripLineComment(raw[i]), inComment);
    const std::string_view t = TrimBlanks(line);
    if (t.size() >= 4 && t.substr(0, 3) == "@@@") {
      const bool once = t[3] == '!';
      const std::string include(t.substr(once ? 4 : 3));
      // Only a direct self-include is refused; with "@@@!" a file already read in this load is
      // skipped, while plain "@@@" reads it again.
      if (SJISSameText(include, name)) {
        ReportLoad(Sjis("自分のファイルをインクルードしようとしました:") + include);
      } else if (!once || std::none_of(includes.begin(), includes.end(),
                                       [&](const std::string& read) { return SJISSameText(read, include); })) {
        // A failed include is reported inside the call, and reading this file goes on.
        ReadFile(include, includes);
      }
      // The include line itself is not stored, so a label's lineIndex in the flat list and its
      // lineInFile differ once includes come before it.
      continue;
    }
    if (t.size() >= 2 && t.substr(0, 2) == "@@") {
      TLabelData label;
      // The whole trimmed line, "@@" and any "!" included, becomes the name: "@@!Start" is stored
      // as "@@!start".
      label.name = SJISLowerCase(t);
      label.hash = static_cast<int32_t>(StringHash(label.name));
      label.lineIndex = static_cast<int32_t>(lines_->size());
      label.fileName = lowerName;
      label.lineInFile = static_cast<int32_t>(i);
      label.untracked = t.size() >= 3 && t[2] == '!';
      label.key = label.fileName + label.name;
      // emplace keeps an existing key, so a repeated label name keeps pointing to its first
      // occurrence.
      labelIndex_.emplace(label.name, static_cast<int>(labels_.size()));
      labels_.push_back(std::move(label));
    }
    lines_->push_back(std::move(line));
  }
  return true;
}

int TVelReader::FindLabel(std::string_view name) const {
  TRecentLabel* recent = nullptr;
  if (!name.empty()) {
    // The cache is keyed by the name exactly as given, and misses (-1) are cached too; a slot
    // shared by two names holds only the later one.
    recent = &recentLabels_[RecentSlot(name, recentLabels_.size())];
    if (recent->used && recent->name == name) return recent->index;
  }
  // Lower-casing changes only the letters A to Z; a name without them is its
  // own lower-case form.
  const bool lower = std::none_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  // The transparent hash lets an already lower-case name be looked up without making a string.
  const auto it = lower ? labelIndex_.find(name) : labelIndex_.find(SJISLowerCase(name));
  const int index = it == labelIndex_.end() ? -1 : it->second;
  if (recent) {
    recent->name.assign(name);
    recent->index = index;
    recent->used = true;
  }
  return index;
}

void TVelReader::ForgetRecentLabels() {
  for (TRecentLabel& recent : recentLabels_) recent.used = false;
}

bool TVelReader::ValidLabel() const {
  return currentLabel_ >= 0 && currentLabel_ < static_cast<int32_t>(labels_.size());
}

bool TVelReader::LoadScriptSilently(std::string_view fileName) {
  struct TSilence {
    TSilence() { silentLoad = true; }
    ~TSilence() { silentLoad = false; }
  } silence;
  return LoadScript(fileName, true);
}

bool TVelReader::HasLine(std::string_view label, int32_t lineOffset) const {
  const int index = FindLabel(label);
  if (index < 0 || !lines_) return false;
  // Computed in 64 bits so a large offset cannot overflow; a label at index 9 of a 10-line script
  // with offset 1 gives 10, the end of the script, which is accepted.
  const int64_t line = static_cast<int64_t>(labels_[index].lineIndex) + lineOffset;
  return line >= 0 && line <= static_cast<int64_t>(lines_->size());
}

bool TVelReader::JumpTo(std::string_view fileName, std::string_view label) {
  if (IsSelf(fileName)) return JumpToLabel(label, 1, 0);
  // The script in hand stays until the other one is read and holds the label,
  // so a failed jump leaves the script, its position and its labels as they were.
  std::optional<std::vector<std::string>> lines = std::move(lines_);
  std::vector<TLabelData> labels = std::move(labels_);
  auto labelIndex = std::move(labelIndex_);
  const int32_t currentLabel = currentLabel_;
  std::string loadedName = fileName_;
  if (LoadScript(fileName, true) && JumpToLabel(label, 1, 0)) return true;
  lines_ = std::move(lines);
  labels_ = std::move(labels);
  labelIndex_ = std::move(labelIndex);
  currentLabel_ = currentLabel;
  fileName_ = std::move(loadedName);
  // The cache was filled against the other script's labels.
  ForgetRecentLabels();
  return false;
}

bool TVelReader::JumpToLabel(std::string_view label, int32_t lineOffset, int32_t column) {
  // A line outside the script is refused before anything moves.
  if (!HasLine(label, lineOffset)) return false;
  // Found again here; the answer comes from the cache slot HasLine just filled.
  const int index = FindLabel(label);
  currentLabel_ = index;
  lineOffset_ = lineOffset;
  return GoToLine(static_cast<int64_t>(labels_[index].lineIndex) + lineOffset, column);
}

bool TVelReader::GoToLine(int64_t index, int32_t column) {
  lineText_.clear();
  if (!lines_ || index < 0 || index > static_cast<int64_t>(lines_->size())) return false;
  if (index == static_cast<int64_t>(lines_->size())) {
    // The end of the script: no line to read, every command from here is empty.
    currentLine_ = static_cast<int32_t>(index);
    column_ = 0;
    return true;
  }
  // A line with no valid current label counts as tracked.
  const bool tracked = !(ValidLabel() && labels_[currentLabel_].untracked);
  // The callback sees lineOffset_ as the caller set it, before currentLine_ moves.
  if (tracked && ValidLabel() && OnLine) OnLine(labels_[currentLabel_].key, lineOffset_);
  currentLine_ = static_cast<int32_t>(index);
  column_ = std::max(column, 0);
  // Edited in place, so that the line's storage is reused from line to line.
  std::string& text = lineText_;
  text.assign((*lines_)[index]);
  if (tracked) {
    if (replaceEnabled_) {
      if (const TScriptReplaceDLL* library = ScriptReplaceDLL()) text = library->Replace(text);
    }
    ApplyReplaceRules(text);
    if (text.empty()) text.assign(emptyLinePrefix_);
    // With text prefix "\p", "hello" becomes "\phello", while a line starting with a backslash,
    // space, TAB, '/' or '@' is left alone; an empty-line prefix that starts otherwise also gets
    // the text prefix.
    if (!text.empty() && !textLinePrefix_.empty() &&
        std::string_view("\\ \t/@").find(text[0]) == std::string_view::npos)
      text.insert(0, textLinePrefix_);
  }
  return true;
}

void TVelReader::NextLine() {
  ++lineOffset_;
  // Past the end, GoToLine refuses the index and leaves lineText_ empty, so every later command is
  // empty.
  GoToLine(static_cast<int64_t>(currentLine_) + 1, 0);
}

std::string TVelReader::GetNextCommand() {
  std::string command;
  GetNextCommand(command);
  return command;
}

void TVelReader::GetNextCommand(std::string& command) {
  command.clear();
  if (!lines_) return;
  // An empty current line yields one empty command, and the next call moves on, because a size of
  // 0 never exceeds the column.
  if (lineText_.size() <= static_cast<size_t>(column_)) NextLine();
  if (lineText_.empty()) return;
  const std::string& s = lineText_;
  const size_t start = std::min(static_cast<size_t>(column_), s.size());
  size_t i = start;
  int depth = 0;
  bool inQuotes = false;
  int backslashes = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (!kCommandBytes[c]) {
      ++i;
      continue;
    }
    if (IsSJISLeadByte(c)) {
      i = std::min(i + 2, s.size()); // a lead byte at the end is taken alone
      continue;
    }
    if (c == '{') {
      ++depth;
    } else if (c == '}') {
      --depth;
    } else if (depth == 0 && c == '"') {
      inQuotes = !inQuotes;
    } else if (depth == 0 && !inQuotes && c == '\\' && ++backslashes == 2) {
      break;
    }
    ++i;
  }
  command.assign(TrimBlanks(std::string_view(s).substr(start, i - start)));
  column_ = static_cast<int32_t>(i);
  // Reaching a label line as a command makes that label current with offset 0; a name FindLabel
  // cannot find leaves currentLabel_ at -1.
  if (command.size() > 1 && command.compare(0, 2, "@@") == 0) {
    currentLabel_ = FindLabel(command);
    lineOffset_ = 0;
  }
}

const std::string& TVelReader::GetLabelName() const {
  static const std::string none;
  return ValidLabel() ? labels_[currentLabel_].name : none;
}

const std::string& TVelReader::CurrentLabelFileName() const {
  static const std::string none;
  return ValidLabel() ? labels_[currentLabel_].fileName : none;
}

int32_t TVelReader::GetLineOffset() const {
  return ValidLabel() ? currentLine_ - labels_[currentLabel_].lineIndex : 0;
}

std::string TVelReader::GetLabelFileName(std::string_view label) const {
  const int index = FindLabel(label);
  return index < 0 ? std::string() : labels_[index].fileName;
}

std::string TVelReader::GetPositionText() const {
  if (!ValidLabel()) return "EOF";
  const TLabelData& label = labels_[currentLabel_];
  return label.fileName + " " + label.name + "(" + std::to_string(label.lineInFile + lineOffset_ + 1) +
         Sjis("行,") + std::to_string(column_) + Sjis("桁)");
}

void TVelReader::SetTextLinePrefix(std::string_view prefix) { textLinePrefix_ = CutShortString(prefix); }

void TVelReader::SetEmptyLinePrefix(std::string_view prefix) { emptyLinePrefix_ = CutShortString(prefix); }

} // namespace vel
