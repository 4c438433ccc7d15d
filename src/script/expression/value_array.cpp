/*
 * Holds the elements of script variables as flat arrays of up to four dimensions. The base class
 * keeps name, class name, extents and count, and maps an index to a flat offset, while the
 * integer, text and object subclasses each keep one vector and get, set, reset and stream it. A
 * stream record is the four extents and the count, then the elements. An object array that is not
 * a reference also creates, deletes, saves and loads the interpreter's objects through the
 * callbacks as its elements appear, go or are streamed.
 */
#include "script/expression/value_array.h"

#include "base/error_log.h"
#include "base/stream.h"
#include "base/stream_string.h"
#include "platform/sjis.h"

#include <algorithm>

namespace vel {

void TValueArrayCustom::Reuse(std::string_view name, std::string_view className, bool reference, int32_t depth) {
  if (name_ != name) name_.assign(name);
  if (className_ != className) className_.assign(className);
  reference_ = reference;
  depth_ = depth;
  extents_ = {};
}

int64_t TValueArrayCustom::Offset(const TElementIndex& index) const {
  // The extents' product is at most kMaxArrayElements and indices are 32-bit,
  // so no term leaves 64 bits.
  const int64_t e0 = extents_[0];
  const int64_t e01 = e0 * extents_[1];
  const int64_t e012 = e01 * extents_[2];
  // With extents {3, 2, 1, 1} (name[2, 3]), the index {1, 1, 0, 0} gives 1 + 1*3 = 4.
  return index[0] + index[1] * e0 + index[2] * e01 + index[3] * e012;
}

bool TValueArrayCustom::SaveToStream(TStream& stream) const {
  // The four extents in stored order, then the count, each as 32 bits.
  for (int32_t extent : extents_) stream.WriteI32(extent);
  stream.WriteI32(count_);
  return true;
}

std::optional<int32_t> TValueArrayCustom::SetExtents(const TExtents& extents) {
  int64_t product = 1;
  for (int32_t extent : extents) {
    if (extent < 0) return std::nullopt;
    // The check follows each multiplication, so the running product is at most 2^22 times a 31-bit
    // extent and stays well inside 64 bits; a zero extent makes every later product 0.
    product *= extent;
    if (product > kMaxArrayElements) return std::nullopt;
  }
  extents_ = extents;
  return static_cast<int32_t>(product);
}

std::optional<int32_t> TValueArrayCustom::LoadHeader(TStream& stream, int64_t minElementBytes) {
  // Empties the array before reading, so a refused header leaves no elements; for an owning object
  // array this deletes its objects.
  SetLength(0);
  extents_ = {};
  TExtents extents;
  int32_t count;
  for (int32_t& extent : extents)
    if (!stream.TryReadI32(extent)) return std::nullopt;
  // A refused SetExtents gives nothing, which never equals a count, so a negative count also
  // fails. The byte check refuses a count the stream cannot hold before anything is allocated:
  // 1000 integers need 4000 bytes left.
  if (!stream.TryReadI32(count) || SetExtents(extents) != count || int64_t{count} * minElementBytes > stream.Remaining())
    return std::nullopt;
  return count;
}

namespace {

// Negative offsets, which negative indices give, fall outside.
bool InRange(int64_t offset, size_t size) { return offset >= 0 && static_cast<uint64_t>(offset) < size; }

} // namespace

// Integers.

void TValueArrayInteger::SetLength(int32_t count) {
  elements_.resize(static_cast<size_t>(count));
  count_ = count;
}

bool TValueArrayInteger::GetElement(int64_t offset, TReturnValue& value) const {
  if (!InRange(offset, elements_.size())) return false;
  // Only kind and integer are set; the text the caller passes in keeps whatever it held.
  value.kind = ValueKind::Integer;
  value.integer = elements_[static_cast<size_t>(offset)];
  return true;
}

bool TValueArrayInteger::SetElement(int64_t offset, const TReturnValue& value) {
  if (!InRange(offset, elements_.size())) return false;
  elements_[static_cast<size_t>(offset)] = value.integer;
  return true;
}

void TValueArrayInteger::ResetElements() { std::fill(elements_.begin(), elements_.end(), 0); }

bool TValueArrayInteger::SaveToStream(TStream& stream) const {
  TValueArrayCustom::SaveToStream(stream);
  for (int32_t element : elements_) stream.WriteI32(element);
  return true;
}

bool TValueArrayInteger::LoadFromStream(TStream& stream) {
  const auto count = LoadHeader(stream, 4);
  if (!count) return false;
  // Reads into a separate vector and moves it in only at the end, so a short stream leaves the
  // array empty, as LoadHeader left it, not partly filled.
  std::vector<int32_t> elements(static_cast<size_t>(*count));
  for (int32_t& element : elements)
    if (!stream.TryReadI32(element)) return false;
  elements_ = std::move(elements);
  count_ = *count;
  return true;
}

// Texts.

void TValueArrayString::SetLength(int32_t count) {
  elements_.resize(static_cast<size_t>(count));
  count_ = count;
}

bool TValueArrayString::GetElement(int64_t offset, TReturnValue& value) const {
  if (!InRange(offset, elements_.size())) return false;
  // Only kind and text are set; the integer keeps the caller's previous value.
  value.kind = ValueKind::Text;
  value.text = elements_[static_cast<size_t>(offset)];
  return true;
}

bool TValueArrayString::SetElement(int64_t offset, const TReturnValue& value) {
  if (!InRange(offset, elements_.size())) return false;
  elements_[static_cast<size_t>(offset)] = value.text;
  return true;
}

void TValueArrayString::ResetElements() {
  for (auto& element : elements_) element.clear();
}

bool TValueArrayString::SaveToStream(TStream& stream) const {
  TValueArrayCustom::SaveToStream(stream);
  for (const auto& element : elements_) WriteStreamString(&stream, element);
  return true;
}

bool TValueArrayString::LoadFromStream(TStream& stream) {
  const auto count = LoadHeader(stream, 2);
  if (!count) return false;
  std::vector<std::string> elements(static_cast<size_t>(*count));
  for (auto& element : elements)
    if (!ReadStreamString(&stream, element)) return false;
  elements_ = std::move(elements);
  count_ = *count;
  return true;
}

// Object names.

namespace {

bool Call(const auto& callback, auto&&... arguments) {
  // A callback that is not set counts as a failure.
  return callback && callback(std::forward<decltype(arguments)>(arguments)...);
}

} // namespace

void TValueArrayObject::SetLength(int32_t count) {
  const size_t size = static_cast<size_t>(count);
  const size_t old = elements_.size();
  if (!IsReference()) {
    // Deletes the objects of the elements past the new length while their names are still present;
    // a failed delete is logged and the element is dropped anyway.
    for (size_t i = size; i < old; ++i)
      if (!Call(callbacks_.DeleteObject, ClassName(), Name(), elements_[i]))
        LogError(Sjis("Objectの解放に失敗しました：") + elements_[i]);
  }
  elements_.resize(size);
  if (!IsReference()) {
    for (size_t i = old; i < size; ++i) {
      // Depth 1, variable "a" and index 2 give the object name "1_a,2".
      elements_[i] = std::to_string(Depth()) + "_" + Name() + "," + std::to_string(i);
      if (!Call(callbacks_.CreateObject, ClassName(), Name(), elements_[i]))
        LogError(Sjis("Objectの生成に失敗しました：") + elements_[i]);
    }
  }
  count_ = count;
}

bool TValueArrayObject::GetElement(int64_t offset, TReturnValue& value) const {
  if (!InRange(offset, elements_.size())) return false;
  value.kind = ValueKind::Object;
  value.text = elements_[static_cast<size_t>(offset)];
  return true;
}

bool TValueArrayObject::SetElement(int64_t offset, const TReturnValue& value) {
  if (!InRange(offset, elements_.size())) return false;
  elements_[static_cast<size_t>(offset)] = value.text;
  return true;
}

void TValueArrayObject::ResetElements() {
  for (auto& element : elements_) element.clear();
}

bool TValueArrayObject::SaveToStream(TStream& stream) const {
  TValueArrayCustom::SaveToStream(stream);
  for (const auto& element : elements_) {
    WriteStreamString(&stream, element);
    // A failed save returns false at once, after that element's name is already in the stream.
    if (!IsReference() && !Call(callbacks_.SaveObject, stream, ClassName(), element, Name())) return false;
  }
  return true;
}

bool TValueArrayObject::LoadFromStream(TStream& stream) {
  const auto count = LoadHeader(stream, 2);
  if (!count) return false;
  // Elements join one by one, so that after a failure the array holds exactly
  // the objects that were re-created and freeing it deletes those.
  elements_.reserve(static_cast<size_t>(*count));
  for (int32_t i = 0; i < *count; ++i) {
    std::string element;
    if (!ReadStreamString(&stream, element)) return false;
    // A reference array only reads names; it creates no objects.
    if (!IsReference() && !Call(callbacks_.LoadObject, stream, ClassName(), element, Name())) {
      LogError(Sjis("Objectの生成に失敗しました：") + element);
      return false;
    }
    elements_.push_back(std::move(element));
    count_ = i + 1;
  }
  return true;
}

std::unique_ptr<TValueArrayCustom> MakeValueArray(ElementKind kind, std::string name, std::string className,
                                                  bool reference, int32_t depth, const TObjectCallbacks& callbacks) {
  switch (kind) {
  case ElementKind::Integer:
    return std::make_unique<TValueArrayInteger>(std::move(name), std::move(className), kind, reference, depth);
  case ElementKind::Text:
    return std::make_unique<TValueArrayString>(std::move(name), std::move(className), kind, reference, depth);
  case ElementKind::Object:
    break;
  }
  // Object is also the result for any kind value outside the listed cases.
  return std::make_unique<TValueArrayObject>(std::move(name), std::move(className), reference, depth, callbacks);
}

} // namespace vel
