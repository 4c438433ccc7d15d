#pragma once
#include "base/budget.h"
#include "base/name_value_list.h"
#include "objects/object_data.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// The name=value text file a "file" object wraps.
class TNameValueFile {
public:
  virtual ~TNameValueFile() = default;
  // Empties the lines and the file name.
  virtual void Clear() = 0;
  // The resolved name of the loaded file.
  virtual std::string FileName() const = 0;
  // The stream record; false when it could not be written or read back whole.
  virtual bool SaveToStream(TStream& stream) = 0;
  virtual bool LoadFromStream(TStream& stream) = 0;
};

class TVelObjectDataFile final : public TVelObjectDataCustom {
public:
  TVelObjectDataFile(std::string name, std::unique_ptr<TNameValueFile> file)
      : TVelObjectDataCustom(std::move(name), ObjectKind::File), file_(std::move(file)) {}

  TNameValueFile& File() const { return *file_; }

  void Reset() override;
  std::string GetStatusText() const override;
  bool SaveToStream(TStream& stream) override;
  bool LoadFromStream(TStream& stream) override;

private:
  std::unique_ptr<TNameValueFile> file_;
};

// A list of text lines; its record is the int32 count and each line as a
// stream string.
class TVelObjectDataStringList final : public TVelObjectDataCustom {
public:
  explicit TVelObjectDataStringList(std::string name) : TVelObjectDataCustom(std::move(name), ObjectKind::StringList) {}

  std::vector<std::string>& Lines() { return lines_; }
  const std::vector<std::string>& Lines() const { return lines_; }
  // Takes the lines of a file read, with the data budget they are held
  // against until the next load or reset.
  void TakeLines(TNameValueList& read) { read_ = read.TakeLines(lines_); }

  void Reset() override;
  std::string GetStatusText() const override;
  bool SaveToStream(TStream& stream) override;
  // False at a short read or a count the rest of the stream cannot hold.
  bool LoadFromStream(TStream& stream) override;

private:
  TBudgetTicket read_{TBudgetKind::DataBytes};
  std::vector<std::string> lines_;
};

// The instance of a plug-in object class.
class TScriptObjectClass {
public:
  virtual ~TScriptObjectClass() = default;
  virtual void Reset() = 0;
  // The plug-in's answer to `command` with `argument`.
  virtual int32_t Op(std::string_view command, intptr_t argument) = 0;
};

// An object of a plug-in class. Its state lives in the plug-in and is not part
// of save records.
class TVelObjectDataDLLObject final : public TVelObjectDataCustom {
public:
  TVelObjectDataDLLObject(std::string name, std::unique_ptr<TScriptObjectClass> instance)
      : TVelObjectDataCustom(std::move(name), ObjectKind::DLLObject), instance_(std::move(instance)) {}

  TScriptObjectClass& Instance() const { return *instance_; }

  void Reset() override;
  std::string GetStatusText() const override;

private:
  std::unique_ptr<TScriptObjectClass> instance_;
};

} // namespace vel
