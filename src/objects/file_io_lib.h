#pragma once
#include "base/name_value_list.h"
#include "objects/text_objects.h"

#include <string>
#include <string_view>

namespace vel {

// A name=value text file read through the data search, looked up by name or
// by line. Its record is the file name; loading the record reads the file again.
class TFileIOLib final : public TNameValueFile {
public:
  // False when the file is not found (or its name leaves the game folder) or
  // `overBudget`, when given, is set: the data budget cannot hold its lines;
  // the lines are then unchanged.
  bool LoadFile(std::string_view name, bool* overBudget = nullptr);
  // The value of the first line name=value; empty when none.
  std::string GetValue(std::string_view name) const { return lines_.Value(name); }
  // The line; empty for an index outside the lines.
  std::string GetLine(int64_t index) const;
  int32_t Count() const { return static_cast<int32_t>(lines_.Lines().size()); }

  void Clear() override;
  std::string FileName() const override { return fileName_; }
  bool SaveToStream(TStream& stream) override;
  // A name that no longer loads leaves the file empty; false only when the
  // record itself is cut short.
  bool LoadFromStream(TStream& stream) override;

private:
  TNameValueList lines_;
  std::string fileName_;
};

} // namespace vel
