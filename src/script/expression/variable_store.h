#pragma once
#include "script/expression/return_value.h"
#include "script/expression/value_array.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TStream;

// Permission bits of a variable.
constexpr uint16_t kMayRead = 1;
constexpr uint16_t kMayWrite = 2;
constexpr uint16_t kMayDelete = 4;

// A name prepared for lookups: lower-cased, and the hash of that.
struct TNameKey {
  std::string lower;
  uint32_t hash = 0;
};

// One variable of a space.
struct TValueData {
  int32_t depth = 0;  // 0 for system and game variables; the declaring routine depth for locals
  uint16_t permissions = 0;
  uint32_t nameHash = 0;  // StringHash of the lower-cased name
  std::string lowerName;
  std::unique_ptr<TValueArrayCustom> elements;
};

// One variable space (system, game or local). Names compare without regard to
// case; a name may be declared once per depth. Messages go to the error log
// only while error reporting is on, except object creation and deletion
// failures, which are always logged.
//
// Destroying a space releases its variables without calling the object
// callbacks; call Clear first to delete the objects its variables own.
class TValue {
public:
  explicit TValue(TObjectCallbacks callbacks = {}) : callbacks_(std::move(callbacks)) {}
  TValue(const TValue&) = delete;
  TValue& operator=(const TValue&) = delete;

  void SetErrorReport(bool on) { errorReport_ = on; }
  bool ErrorReport() const { return errorReport_; }

  // False when the name is empty, already declared at that depth, the element
  // kind is not 0..2, an extent is negative or the element count too large.
  // Owning object variables create their objects here.
  bool Declare(std::string_view name, std::string_view className, bool reference, uint16_t permissions,
               int elementKind, int depth, const TExtents& extents);
  // The same for a name whose key (MakeKey(name)) is at hand.
  bool Declare(const TNameKey& key, std::string_view name, std::string_view className, bool reference,
               uint16_t permissions, int elementKind, int depth, const TExtents& extents);
  // The first variable in declaration order with that name and depth, or -1.
  int IndexOf(std::string_view name, int depth) const { return IndexOf(MakeKey(name), depth); }
  int IndexOf(const TNameKey& key, int depth) const;
  static TNameKey MakeKey(std::string_view name);

  int Count() const { return static_cast<int>(variables_.size()); }
  const TValueData& Variable(int index) const { return variables_[static_cast<size_t>(index)]; }

  // One element. Kind None on failure: index -1, no read permission (unless
  // forced), or an element outside the array. An integer element carries its
  // decimal text, a text element the integer it reads as.
  TReturnValue GetValue(int index, const TElementIndex& element, bool force);
  // Stores the part of `value` that the element kind takes (the integer for
  // integer elements, the text otherwise). False without write permission
  // (unless forced) or for an element outside the array.
  bool SetValue(int index, const TElementIndex& element, bool force, const TReturnValue& value);

  // Write one element of a named variable of this space.
  bool SetInt(std::string_view name, int depth, bool force, int32_t value, const TElementIndex& element = {});
  bool SetStr(std::string_view name, int depth, bool force, std::string value, const TElementIndex& element = {});
  bool SetObj(std::string_view name, int depth, bool force, std::string value, const TElementIndex& element = {});

  // Frees the variable (its owned objects through the delete callback). False,
  // silently, when it is missing or, unless forced, may not be deleted.
  bool Delete(std::string_view name, int depth, bool force);
  // Every element 0 or empty; object names are only emptied.
  bool ResetVariable(std::string_view name, int depth, bool force);
  // Frees every variable declared deeper than `depth`.
  void DeleteDeeperThan(int depth);
  // Frees every variable.
  void Clear();

  // int32 variable count, then per variable: int16 depth, uint16 permissions,
  // int32 name hash, byte element kind, byte reference flag, int32 array depth,
  // stream strings name and class name, then the array. False when the stream
  // refused a write or an object could not be saved.
  bool SaveToStream(TStream& stream) const;
  // Clears the space, then reads what SaveToStream wrote. A broken record is
  // reported and ends the load with false; the variables read before it stay.
  bool LoadFromStream(TStream& stream);

private:
  bool Report(std::string_view utf8Message, std::string_view subject) const;
  bool SetNamed(std::string_view name, int depth, bool force, TReturnValue value, const TElementIndex& element);
  // Deletes the variable's elements and keeps its array for a later Declare.
  void Free(TValueData& variable);
  std::unique_ptr<TValueArrayCustom> NewArray(ElementKind kind, std::string_view name, std::string_view className,
                                              bool reference, int depth);
  bool LoadVariable(TStream& stream);
  void Append(TValueData variable);
  void RebuildKeys();
  // Where the variables of `depth` begin when the space is ordered by depth.
  size_t FirstOfDepth(int depth) const;

  TObjectCallbacks callbacks_;  // referred to by the object arrays
  bool errorReport_ = true;
  std::vector<TValueData> variables_;
  std::vector<uint64_t> keys_;  // per variable: name hash in the high half, depth in the low half
  // No variable was declared after one of greater depth (so it is for the
  // locals of routines, which go deeper with each call and are freed on the
  // way back): the variables of one depth then stand together, and lookups
  // and frees touch only theirs, however deep the calls go.
  bool depthOrdered_ = true;
  // Emptied integer and text arrays of small variables, so that the locals a
  // call declares and its return frees need no new storage.
  std::vector<std::unique_ptr<TValueArrayCustom>> spareArrays_;
};

} // namespace vel
