#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vel {

class TStream;

// A label of a loaded script.
struct TLabelData {
  std::string name;       // the trimmed label line lower-cased, "@@" included
  int32_t hash = 0;       // StringHash of the name
  int32_t lineIndex = 0;  // index of the label line in the reader's line list
  std::string fileName;   // lower-cased name of the file holding the label
  int32_t lineInFile = 0; // 0-based raw line of the label in its own file
  bool untracked = false; // "@@!name": no line callback, replacement or prefixes
  std::string key;        // fileName + name: what the line callback is given
};

// `text` cut to the 127 bytes of a short string, on a character boundary.
std::string CutShortString(std::string_view text);

enum class ReplaceKind : int32_t { Plain = 0, Match = 1, Substitute = 2, Split = 3, Translate = 4 };

struct TReplaceData {
  std::string pattern;
  std::string replacement;
  int32_t kind = 0; // ReplaceKind; other values do nothing
};

// Turns a script file and everything it includes into a flat list of lines and
// hands out commands: the text from the current column up to the next backslash
// not protected by quotes or braces. Lines pass through the line-replacement
// library, the replace rules and the two line prefixes as they become current.
class TVelReader {
public:
  // Called with (label's file name + label name, line offset) when a line of a
  // tracked label becomes current. The key is the label's own and must not be
  // kept beyond the call.
  using TLineEvent = std::function<void(const std::string& key, int32_t lineOffset)>;

  // Size of a short string of the position block: a length byte and 127 bytes.
  static constexpr size_t kShortStringMax = 127;
  // Files read per load at most; a load that reaches 100 readings is reported
  // as an include cycle.
  static constexpr size_t kMaxIncludeReadings = 101;
  static constexpr size_t kIncludeCycleReadings = 100;

  TVelReader();

  TLineEvent OnLine;

  // Drops the lines, labels and position; the replace rules and their switch stay.
  void Reset();
  // Reads `fileName` and its includes. Unless `force`, a file already loaded is
  // not read again. Problems go to the error log; false when the file is missing.
  bool LoadScript(std::string_view fileName, bool force);
  // Loads `fileName` (unless it is "self") and moves to the line after `label`,
  // or to the end of the script when the label is its last line. False when the
  // file cannot be read or lacks the label: the script in hand, its position and
  // its labels then stay.
  bool JumpTo(std::string_view fileName, std::string_view label);
  // Moves to the line `lineOffset` lines after the label's line, at `column`
  // (one line past the last is the end of the script); false (position
  // unchanged) when the label or that line does not exist.
  bool JumpToLabel(std::string_view label, int32_t lineOffset, int32_t column);
  // LoadScript(fileName, true) with nothing reported: for reading a script
  // only to look at it.
  bool LoadScriptSilently(std::string_view fileName);
  // Whether the label exists and has a line `lineOffset` lines after it, or
  // that line is the end of the script.
  bool HasLine(std::string_view label, int32_t lineOffset) const;
  // Index of the first label of that name (without regard to case), or -1.
  int FindLabel(std::string_view name) const;
  // The next command, trimmed; empty for an empty line and past the last line.
  std::string GetNextCommand();
  // The same into `command`, whose storage is reused.
  void GetNextCommand(std::string& command);

  // The current label's name; empty without one.
  const std::string& GetLabelName() const;
  int32_t GetLineOffset() const;
  int32_t GetColumn() const { return column_; }
  const std::string& GetFileName() const { return fileName_; }
  std::string GetLabelFileName(std::string_view label) const;
  // The file of the current label; empty without one.
  const std::string& CurrentLabelFileName() const;
  // "file label(N行,M桁)" for error messages, "EOF" without a current label.
  std::string GetPositionText() const;

  // Replaces the rule with the same pattern (without regard to case) in place,
  // else appends the rule and keeps the table ordered longest pattern first.
  bool AddReplaceRule(std::string_view pattern, std::string_view replacement, int32_t kind);
  // Removes the rule with that pattern; false when there is none.
  bool RemoveReplaceRule(std::string_view pattern);
  // No rules, replacement switched on, both prefixes empty.
  void ClearReplaceRules();
  // Switches the replace rules and the line-replacement library together.
  void SetReplaceEnabled(bool enabled) { replaceEnabled_ = enabled; }
  bool ReplaceEnabled() const { return replaceEnabled_; }
  const std::vector<TReplaceData>& ReplaceRules() const { return rules_; }

  // Put in front of text lines, and in place of empty lines; cut to 127 bytes.
  void SetTextLinePrefix(std::string_view prefix);
  void SetEmptyLinePrefix(std::string_view prefix);
  const std::string& TextLinePrefix() const { return textLinePrefix_; }
  const std::string& EmptyLinePrefix() const { return emptyLinePrefix_; }

  // Where a saved reader stands: the fields SaveToStream writes first.
  struct TSavedPosition {
    std::string fileName;
    std::string label;
    int32_t lineOffset = 0;
    int32_t column = 0;
  };
  // Reads those fields of a saved reader; false when the stream ends early.
  static bool ReadSavedPosition(TStream& stream, TSavedPosition& position);

  void SaveToStream(TStream& stream) const;
  // Reads what SaveToStream wrote, reloads the file and moves to the saved
  // position. False, with nothing changed, when the stream ends early; false
  // too when the file, the label or the line is gone.
  bool LoadFromStream(TStream& stream);

  bool HasLines() const { return lines_.has_value(); }
  const std::vector<std::string>& Lines() const;
  const std::vector<TLabelData>& Labels() const { return labels_; }
  int32_t CurrentLine() const { return currentLine_; }
  int32_t CurrentLabel() const { return currentLabel_; }
  // The current line after replacement and prefixes.
  const std::string& CurrentLineText() const { return lineText_; }

private:
  bool ReadFile(const std::string& name, std::vector<std::string>& includes);
  bool GoToLine(int64_t index, int32_t column);
  void NextLine();
  void ApplyReplaceRules(std::string& text) const;
  bool ValidLabel() const;
  void ForgetRecentLabels();

  std::optional<std::vector<std::string>> lines_;
  std::vector<TLabelData> labels_;
  struct TNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };
  // lower-cased name -> first label of it
  std::unordered_map<std::string, int, TNameHash, std::equal_to<>> labelIndex_;
  // The names last looked up as given, one per slot, with their answers: jumps
  // go to a few labels over and over. Emptied whenever the labels change.
  struct TRecentLabel {
    std::string name;
    int index = -1;
    bool used = false;
  };
  mutable std::array<TRecentLabel, 16> recentLabels_;
  int32_t currentLabel_ = -1;
  int32_t lineOffset_ = 0;
  int32_t currentLine_ = -1;
  int32_t column_ = 0;
  std::vector<TReplaceData> rules_;
  // The position block's lasting fields (each at most 127 bytes).
  std::string fileName_;
  bool replaceEnabled_ = true;
  std::string textLinePrefix_;
  std::string emptyLinePrefix_;
  std::string lineText_;
};

} // namespace vel
