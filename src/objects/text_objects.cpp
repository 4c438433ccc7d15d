/*
 * Implements reset, status text and save records for the file, string-list and plug-in object
 * kinds, each calling the base object's Reset first. The file object hands its record to the
 * wrapped name=value file, the string list writes and reads its own count-prefixed lines, and the
 * plug-in object only resets its instance.
 */
#include "objects/text_objects.h"

#include "base/stream.h"
#include "base/stream_string.h"

namespace vel {

// --- TVelObjectDataFile ---

void TVelObjectDataFile::Reset() {
  TVelObjectDataCustom::Reset();
  file_->Clear();
}

std::string TVelObjectDataFile::GetStatusText() const { return "file(" + file_->FileName() + ")"; }

bool TVelObjectDataFile::SaveToStream(TStream& stream) { return file_->SaveToStream(stream); }

bool TVelObjectDataFile::LoadFromStream(TStream& stream) { return file_->LoadFromStream(stream); }

// --- TVelObjectDataStringList ---

void TVelObjectDataStringList::Reset() {
  TVelObjectDataCustom::Reset();
  lines_.clear();
  // The budget ticket taken with the lines is released along with them.
  read_.Release();
}

std::string TVelObjectDataStringList::GetStatusText() const {
  return "Lines(" + std::to_string(lines_.size()) + ")";
}

bool TVelObjectDataStringList::SaveToStream(TStream& stream) {
  stream.WriteI32(static_cast<int32_t>(lines_.size()));
  for (const std::string& line : lines_) WriteStreamString(&stream, line);
  return true;
}

bool TVelObjectDataStringList::LoadFromStream(TStream& stream) {
  // The list is emptied first, so a load that fails partway leaves the lines read before the
  // failure, not the old list.
  lines_.clear();
  read_.Release();
  int32_t count = 0;
  // Each line takes at least its 2-byte length.
  if (!stream.TryReadI32(count) || count < 0 || count > stream.Remaining() / 2) return false;
  // The count is already bounded by half the remaining bytes, so with 10 bytes left at most 5
  // lines are reserved.
  lines_.reserve(count);
  std::string line;
  for (int32_t i = 0; i < count; ++i) {
    if (!ReadStreamString(&stream, line)) return false;
    lines_.push_back(line);
  }
  return true;
}

// --- TVelObjectDataDLLObject ---

void TVelObjectDataDLLObject::Reset() {
  TVelObjectDataCustom::Reset();
  instance_->Reset();
}

std::string TVelObjectDataDLLObject::GetStatusText() const { return "ObjectName(" + Name() + ")"; }

} // namespace vel
