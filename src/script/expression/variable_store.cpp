/*
 * Keeps a space's variables in a vector in declaration order, beside a parallel vector of 64-bit
 * keys (name hash above, depth below), so a lookup compares one integer before it compares the
 * lower-cased name. Append, RebuildKeys, Delete, DeleteDeeperThan and Clear keep the two vectors
 * and the depthOrdered_ flag in step. While variables arrive in non-decreasing depth, lookups and
 * deep frees use a binary search on depth instead of a full scan. Freed small integer and text
 * arrays wait in spareArrays_, and NewArray takes from them before it makes a new one.
 */
#include "script/expression/variable_store.h"

#include "base/error_log.h"
#include "base/sjis_text.h"
#include "base/stream.h"
#include "base/stream_string.h"
#include "base/text_codes.h"
#include "platform/sjis.h"

#include <algorithm>
#include <cstdint>

namespace vel {

namespace {

// The least a variable record takes in a stream: its fixed fields, two empty
// stream strings and an array header.
constexpr int64_t kMinVariableBytes = 2 + 2 + 4 + 1 + 1 + 4 + 2 + 2 + 16 + 4;

// The depth is cast to uint32 so a negative depth cannot sign-extend into the hash half; hash 0x1
// at depth 2 gives 0x0000000100000002, and IndexOf compares the low half against the depth cast
// the same way.
uint64_t LookupKey(uint32_t hash, int depth) { return (uint64_t{hash} << 32) | static_cast<uint32_t>(depth); }

// Arrays kept for reuse: how many, and the most elements one may have had.
constexpr size_t kMaxSpareArrays = 16;
constexpr int32_t kMaxSpareElements = 64;

} // namespace

void TValue::Append(TValueData variable) {
  // One out-of-order append clears the flag until RebuildKeys or Clear recomputes it: depths 0, 1,
  // 2 followed by a 1 turn it off.
  if (!variables_.empty() && variable.depth < variables_.back().depth) depthOrdered_ = false;
  keys_.push_back(LookupKey(variable.nameHash, variable.depth));
  variables_.push_back(std::move(variable));
}

// Recomputes the flag from scratch, so once the out-of-order variables are gone the ordered paths
// are used again.
void TValue::RebuildKeys() {
  keys_.clear();
  depthOrdered_ = true;
  for (size_t i = 0; i < variables_.size(); ++i) {
    if (i > 0 && variables_[i].depth < variables_[i - 1].depth) depthOrdered_ = false;
    keys_.push_back(LookupKey(variables_[i].nameHash, variables_[i].depth));
  }
}

// Only valid while depthOrdered_ holds, since partition_point needs the depths sorted; for depths
// 0, 0, 1, 2 and depth 1 it returns 2.
size_t TValue::FirstOfDepth(int depth) const {
  const auto first = std::partition_point(variables_.begin(), variables_.end(),
                                          [depth](const TValueData& variable) { return variable.depth < depth; });
  return static_cast<size_t>(first - variables_.begin());
}

bool TValue::Report(std::string_view utf8Message, std::string_view subject) const {
  // The message goes through Sjis and the subject is appended as is; returning false lets callers
  // write return Report(...).
  if (errorReport_) LogError(Sjis(utf8Message) + std::string(subject));
  return false;
}

bool TValue::Declare(std::string_view name, std::string_view className, bool reference, uint16_t permissions,
                     int elementKind, int depth, const TExtents& extents) {
  return Declare(MakeKey(name), name, className, reference, permissions, elementKind, depth, extents);
}

bool TValue::Declare(const TNameKey& key, std::string_view name, std::string_view className, bool reference,
                     uint16_t permissions, int elementKind, int depth, const TExtents& extents) {
  // The same name may be declared again at another depth. The duplicate check comes before
  // NewArray, so a refused declaration takes no spare array.
  if (name.empty() || elementKind < 0 || elementKind > kMaxElementKind || IndexOf(key, depth) >= 0) return false;
  std::unique_ptr<TValueArrayCustom> elements =
      NewArray(static_cast<ElementKind>(elementKind), name, className, reference, depth);
  const auto count = elements->SetExtents(extents);
  // An empty count means the extents were refused; the array is dropped here and no variable is
  // added.
  if (!count) return Report("配列の要素数が不正です:", name);
  elements->SetLength(*count);
  TValueData variable;
  variable.depth = depth;
  variable.permissions = permissions;
  variable.nameHash = key.hash;
  variable.lowerName = key.lower;
  variable.elements = std::move(elements);
  Append(std::move(variable));
  return true;
}

TNameKey TValue::MakeKey(std::string_view name) {
  TNameKey key;
  key.lower = SJISLowerCase(name);
  key.hash = StringHash(key.lower);
  return key;
}

// Without depth order every key is scanned. With it, the scan starts at the first variable of the
// depth and ends where the depth changes. Key equality covers hash and depth, and the name
// comparison settles hash collisions.
int TValue::IndexOf(const TNameKey& key, int depth) const {
  const uint64_t wanted = LookupKey(key.hash, depth);
  const size_t count = keys_.size();
  if (!depthOrdered_) {
    for (size_t i = 0; i < count; ++i) {
      if (keys_[i] == wanted && variables_[i].lowerName == key.lower) return static_cast<int>(i);
    }
    return -1;
  }
  // Only the variables of that depth, which stand together.
  const auto wantedDepth = static_cast<uint32_t>(depth);
  // The low 32 bits of a key are its depth, so the loop ends at the first variable of another
  // depth.
  for (size_t i = FirstOfDepth(depth); i < count && static_cast<uint32_t>(keys_[i]) == wantedDepth; ++i) {
    if (keys_[i] == wanted && variables_[i].lowerName == key.lower) return static_cast<int>(i);
  }
  return -1;
}

TReturnValue TValue::GetValue(int index, const TElementIndex& element, bool force) {
  TReturnValue value;
  if (index < 0 || index >= Count()) return value;
  const TValueArrayCustom& array = *variables_[static_cast<size_t>(index)].elements;
  if (!force && !(variables_[static_cast<size_t>(index)].permissions & kMayRead)) {
    Report("変数に読み込みロックがかかっています:", array.Name());
    return value;
  }
  if (!array.GetElement(array.Offset(element), value)) {
    Report("範囲外の配列を読み込もうとしました:", array.Name());
    // A fresh value, so nothing GetElement partly filled reaches the caller.
    return {};
  }
  // Fills the other representation so callers can read either one.
  if (value.kind == ValueKind::Integer) value.text = std::to_string(value.integer);
  else if (value.kind == ValueKind::Text) value.integer = TextToInteger(value.text);
  return value;
}

bool TValue::SetValue(int index, const TElementIndex& element, bool force, const TReturnValue& value) {
  if (index < 0 || index >= Count()) return false;
  TValueArrayCustom& array = *variables_[static_cast<size_t>(index)].elements;
  if (!force && !(variables_[static_cast<size_t>(index)].permissions & kMayWrite))
    return Report("変数に書き込みロックがかかっています:", array.Name());
  if (!array.SetElement(array.Offset(element), value)) return Report("範囲外の配列に書き込もうとしました:", array.Name());
  return true;
}

bool TValue::SetNamed(std::string_view name, int depth, bool force, TReturnValue value,
                      const TElementIndex& element) {
  // Declaration is checked before permissions, so an unknown name is reported even when forced.
  const int index = IndexOf(name, depth);
  if (index < 0) return Report("変数が宣言されていません:", name);
  return SetValue(index, element, force, value);
}

bool TValue::SetInt(std::string_view name, int depth, bool force, int32_t value, const TElementIndex& element) {
  return SetNamed(name, depth, force, TReturnValue::MakeInteger(value), element);
}

bool TValue::SetStr(std::string_view name, int depth, bool force, std::string value, const TElementIndex& element) {
  return SetNamed(name, depth, force, TReturnValue::MakeText(std::move(value)), element);
}

bool TValue::SetObj(std::string_view name, int depth, bool force, std::string value, const TElementIndex& element) {
  return SetNamed(name, depth, force, TReturnValue::MakeObject(std::move(value)), element);
}

void TValue::Free(TValueData& variable) {
  TValueArrayCustom& array = *variable.elements;
  // Object arrays are never kept. The pool holds at most 16 arrays of at most 64 elements each;
  // SetLength(0) runs whether the array is kept or not.
  const bool keep = array.Kind() != ElementKind::Object && array.Count() <= kMaxSpareElements &&
                    spareArrays_.size() < kMaxSpareArrays;
  array.SetLength(0);
  if (keep) spareArrays_.push_back(std::move(variable.elements));
}

std::unique_ptr<TValueArrayCustom> TValue::NewArray(ElementKind kind, std::string_view name,
                                                    std::string_view className, bool reference, int depth) {
  // Of the spare arrays of the kind, one that served a variable of the same
  // name first: a call's locals come back as they went.
  auto spare = spareArrays_.end();
  // The first spare of the kind is the fallback, and one that last served the same name wins.
  for (auto it = spareArrays_.begin(); it != spareArrays_.end(); ++it) {
    if ((*it)->Kind() != kind) continue;
    if (spare == spareArrays_.end()) spare = it;
    if ((*it)->Name() == name) {
      spare = it;
      break;
    }
  }
  if (spare == spareArrays_.end())
    return MakeValueArray(kind, std::string(name), std::string(className), reference, depth, callbacks_);
  std::unique_ptr<TValueArrayCustom> array = std::move(*spare);
  *spare = std::move(spareArrays_.back());
  spareArrays_.pop_back();
  // Rebinds the reused array to the new variable's name, class, reference flag and depth.
  array->Reuse(name, className, reference, depth);
  return array;
}

bool TValue::Delete(std::string_view name, int depth, bool force) {
  const int index = IndexOf(name, depth);
  if (index < 0) return false;
  auto it = variables_.begin() + index;
  if (!force && !(it->permissions & kMayDelete)) return false;
  Free(*it);
  // Both vectors lose the same index so they stay parallel; removing one element cannot break
  // depth order, so the flag is left as it is.
  variables_.erase(it);
  keys_.erase(keys_.begin() + index);
  return true;
}

bool TValue::ResetVariable(std::string_view name, int depth, bool force) {
  const int index = IndexOf(name, depth);
  if (index < 0) return Report("変数が宣言されていません:", name);
  TValueData& variable = variables_[static_cast<size_t>(index)];
  if (!force && !(variable.permissions & kMayWrite))
    return Report("変数に書き込みロックがかかっています:", variable.elements->Name());
  variable.elements->ResetElements();
  return true;
}

// For depths 0, 1, 1, 2 and depth 1, the ordered path finds index 3, frees one variable and cuts
// both vectors to 3.
void TValue::DeleteDeeperThan(int depth) {
  if (depthOrdered_) {
    // The deeper variables are the last ones.
    const auto deeper = std::partition_point(variables_.begin(), variables_.end(),
                                             [depth](const TValueData& variable) { return variable.depth <= depth; });
    const auto first = static_cast<size_t>(deeper - variables_.begin());
    for (size_t i = first; i < variables_.size(); ++i) Free(variables_[i]);
    variables_.erase(variables_.begin() + static_cast<std::ptrdiff_t>(first), variables_.end());
    keys_.resize(first);
    return;
  }
  // Each variable is freed inside the predicate before erase_if removes it; the keys and flag are
  // then rebuilt from what remains.
  const auto erased = std::erase_if(variables_, [&](TValueData& variable) {
    if (variable.depth <= depth) return false;
    Free(variable);
    return true;
  });
  if (erased > 0) RebuildKeys();
}

void TValue::Clear() {
  for (auto& variable : variables_) Free(variable);
  variables_.clear();
  keys_.clear();
  depthOrdered_ = true;
}

bool TValue::SaveToStream(TStream& stream) const {
  try {
    // Writes throw EStreamError on failure and are caught below. The field order must match what
    // LoadVariable reads, and the depth is cut to 16 bits.
    stream.WriteI32(Count());
    for (const auto& variable : variables_) {
      const TValueArrayCustom& array = *variable.elements;
      stream.WriteU16(static_cast<uint16_t>(variable.depth));
      stream.WriteU16(variable.permissions);
      stream.WriteU32(variable.nameHash);
      stream.WriteU8(static_cast<uint8_t>(array.Kind()));
      stream.WriteU8(array.IsReference() ? 1 : 0);
      stream.WriteI32(array.Depth());
      WriteStreamString(&stream, array.Name());
      WriteStreamString(&stream, array.ClassName());
      if (!array.SaveToStream(stream)) return false;
    }
    return true;
  } catch (const EStreamError&) {
    return false;
  }
}

// Reads the fields in the order SaveToStream writes them.
bool TValue::LoadVariable(TStream& stream) {
  uint16_t depth;
  uint16_t permissions;
  uint32_t storedHash;
  uint8_t kind;
  uint8_t reference;
  int32_t arrayDepth;
  std::string name;
  std::string className;
  if (!stream.TryReadU16(depth) || !stream.TryReadU16(permissions) || !stream.TryReadU32(storedHash) ||
      !stream.TryReadU8(kind) || !stream.TryReadU8(reference) || !stream.TryReadI32(arrayDepth) ||
      !ReadStreamString(&stream, name) || !ReadStreamString(&stream, className))
    return Report("変数データが壊れています:", name);
  // The kind is checked before it is cast to ElementKind.
  if (kind > kMaxElementKind) return Report("変数データが壊れています:", name);
  TValueData variable;
  // The depth goes back through int16, so a saved depth of -1, written as 0xFFFF, reads back as
  // -1.
  variable.depth = static_cast<int16_t>(depth);
  variable.permissions = permissions;
  // The hash is derived from the name, so a record cannot make its variable unreachable.
  TNameKey key = MakeKey(name);
  variable.lowerName = std::move(key.lower);
  variable.nameHash = key.hash;
  variable.elements = MakeValueArray(static_cast<ElementKind>(kind), name, std::move(className), reference != 0,
                                     arrayDepth, callbacks_);
  if (!variable.elements->LoadFromStream(stream)) {
    // Free may keep the array as a spare; the variable itself is not added.
    Free(variable);
    return Report("変数データが壊れています:", name);
  }
  Append(std::move(variable));
  return true;
}

bool TValue::LoadFromStream(TStream& stream) {
  Clear();
  int32_t count;
  // Each record takes at least 38 bytes, so 380 remaining bytes allow a count of at most 10, and a
  // corrupt count cannot start a long loop.
  if (!stream.TryReadI32(count) || count < 0 || count > stream.Remaining() / kMinVariableBytes)
    return Report("変数データが壊れています:", "");
  for (int32_t i = 0; i < count; ++i)
    if (!LoadVariable(stream)) return false;
  return true;
}

} // namespace vel
