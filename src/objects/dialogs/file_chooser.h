#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// One filter of a file chooser: its name and its patterns, in UTF-8.
struct TFileFilter {
  std::string name;
  std::vector<std::string> patterns;
  bool operator==(const TFileFilter&) const = default;
};

// A Windows-style filter text (Shift-JIS) "name|*.a;*.b|name|*.*" as filters;
// a name without its pattern part is left out.
std::vector<TFileFilter> ParseFileFilter(std::string_view sjis);

// A glob pattern that matches without regard to ASCII case ("*.bmp" becomes
// "*.[bB][mM][pP]"); "*.*" matches every name, as it does on Windows.
std::string CaseInsensitivePattern(std::string_view pattern);

// The open and save file choosers' rules, without a window. Texts are Shift-JIS.
class TFileChooserModel {
public:
  bool save = false;
  std::string title;            // empty: the chooser's own
  std::string file;             // the initial file name, then the chosen one
  std::string folder;           // the initial folder
  std::string defaultExtension; // added to a saved name that has none
  std::vector<TFileFilter> filters;

  // The player chose a path (UTF-8, as the desktop gives it): the message to
  // show while the chooser stays, or empty when it is taken as `file`.
  std::string Choose(std::string_view utf8Path);
};

// Shown when a chosen file's name has no Shift-JIS form.
const std::string& FileNameRefusedMessage();

// The files the player chose in an open file chooser, as the script was given
// them (Shift-JIS): the newest kKept, so that a file import may read them
// wherever they are. The engine keeps one list for its run. Main thread only.
class TChosenFiles {
public:
  static constexpr size_t kKept = 32;
  void Remember(std::string_view sjisPath);
  // Oldest first.
  const std::vector<std::string>& Files() const { return files_; }

private:
  std::vector<std::string> files_;
};

} // namespace vel
