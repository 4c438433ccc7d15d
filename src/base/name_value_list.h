#pragma once
#include "base/budget.h"

#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TStream;

// A list of text lines read as name=value pairs, the shape of every settings,
// layout and message file. The name is the text before the first "=" and is
// matched without regard to case; a line without "=" has no name.
class TNameValueList {
public:
  // Replaces the lines with those of the rest of the stream (nothing when absent).
  // CR LF, LF and CR each end a line; a final line break adds no empty line.
  // The lines read are held against the data budget, each at its bytes and
  // the string that holds them, for as long as the list keeps them; false,
  // the lines unchanged, when the budget cannot hold them.
  bool LoadFromStream(TStream* stream);
  bool SetText(std::string_view text);
  // Every line followed by CR LF.
  std::string Text() const;
  void SaveToStream(TStream& stream) const;

  void Clear() {
    lines_.clear();
    held_.Release();
  }
  // Moves the lines into `lines`, leaving the list empty, and answers the
  // reservation that held them.
  TBudgetTicket TakeLines(std::vector<std::string>& lines);
  void Add(std::string line) { lines_.push_back(std::move(line)); }
  const std::vector<std::string>& Lines() const { return lines_; }

  // Index of the first line named `name`, -1 when none.
  int IndexOfName(std::string_view name) const;
  // The value of the first line named `name`; empty when none.
  std::string Value(std::string_view name) const;
  // Sets the first line named `name` to name=value, appending it when there is
  // none; an empty value removes every line of that name instead.
  void SetValue(std::string_view name, std::string_view value);

private:
  TBudgetTicket held_{TBudgetKind::DataBytes};
  std::vector<std::string> lines_;
};

} // namespace vel
