#pragma once
#include "script/expression/return_value.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TStream;

// The kind of every element of a variable.
enum class ElementKind : uint8_t { Integer = 0, Text = 1, Object = 2 };
constexpr uint8_t kMaxElementKind = 2;

// How the variables that own script objects reach the interpreter's objects.
// Each answers whether it succeeded; a callback that is not set counts as failed.
struct TObjectCallbacks {
  // Creates the object `objectName` of the kind `className` for an element of
  // the variable `variableName`.
  std::function<bool(std::string_view className, std::string_view variableName, std::string_view objectName)>
      CreateObject;
  // Deletes the object of an element that goes away.
  std::function<bool(std::string_view className, std::string_view variableName, std::string_view objectName)>
      DeleteObject;
  // Writes the object's own record to the stream, right after its name.
  std::function<bool(TStream& stream, std::string_view className, std::string_view objectName,
                     std::string_view variableName)>
      SaveObject;
  // Re-creates the object from its record in the stream.
  std::function<bool(TStream& stream, std::string_view className, std::string_view objectName,
                     std::string_view variableName)>
      LoadObject;
};

// Indices of one element, the LAST index written first: name[j1, j2] is {j2, j1, 0, 0}.
using TElementIndex = std::array<int32_t, 4>;
// Extents in the same order: name[x1, x2] is {x2, x1, 1, 1}.
using TExtents = std::array<int32_t, 4>;

// The largest element count of one variable (declared or loaded).
constexpr int64_t kMaxArrayElements = int64_t{1} << 22;

// The elements of one variable: an array of up to four dimensions.
class TValueArrayCustom {
public:
  TValueArrayCustom(std::string name, std::string className, ElementKind kind, bool reference, int32_t depth)
      : name_(std::move(name)), className_(std::move(className)), kind_(kind), reference_(reference),
        depth_(depth) {}
  virtual ~TValueArrayCustom() = default;
  TValueArrayCustom(const TValueArrayCustom&) = delete;
  TValueArrayCustom& operator=(const TValueArrayCustom&) = delete;

  // Gives an array emptied by SetLength(0) the identity of a new variable, with
  // no extents, so that its storage serves again.
  void Reuse(std::string_view name, std::string_view className, bool reference, int32_t depth);

  const std::string& Name() const { return name_; }
  const std::string& ClassName() const { return className_; }
  ElementKind Kind() const { return kind_; }
  bool IsReference() const { return reference_; }
  int32_t Depth() const { return depth_; }
  int32_t Count() const { return count_; }
  const TExtents& Extents() const { return extents_; }
  // Takes the extents when none is negative and their product is at most
  // kMaxArrayElements; answers that product, the element count they make.
  std::optional<int32_t> SetExtents(const TExtents& extents);

  // Offset of an element: a0 + a1*e0 + a2*e0*e1 + a3*e0*e1*e2, computed exactly.
  int64_t Offset(const TElementIndex& index) const;

  virtual void SetLength(int32_t count) = 0;
  // False when the offset is outside 0 .. count-1.
  virtual bool GetElement(int64_t offset, TReturnValue& value) const = 0;
  // Stores the part of the value that the element kind takes (the integer of
  // integer elements, else the text); false when the offset is outside.
  virtual bool SetElement(int64_t offset, const TReturnValue& value) = 0;
  // Every element 0, an empty text or an empty object name.
  virtual void ResetElements() = 0;
  // The extents (16 bytes) and the count, then the elements. False when an
  // object could not be saved; a write the stream refuses throws EStreamError.
  virtual bool SaveToStream(TStream& stream) const;
  // Reads what SaveToStream wrote. Refuses a count that is not the product of
  // the extents, exceeds kMaxArrayElements or the bytes left in the stream.
  virtual bool LoadFromStream(TStream& stream) = 0;

protected:
  // Empties the array, then reads extents and count; `minElementBytes` is the
  // least an element takes in the stream. Nothing when they are refused.
  std::optional<int32_t> LoadHeader(TStream& stream, int64_t minElementBytes);

  int32_t count_ = 0;

private:
  std::string name_;
  std::string className_;
  ElementKind kind_;
  bool reference_;
  int32_t depth_;
  TExtents extents_{};
};

class TValueArrayInteger final : public TValueArrayCustom {
public:
  using TValueArrayCustom::TValueArrayCustom;
  void SetLength(int32_t count) override;
  bool GetElement(int64_t offset, TReturnValue& value) const override;
  bool SetElement(int64_t offset, const TReturnValue& value) override;
  void ResetElements() override;
  bool SaveToStream(TStream& stream) const override;
  bool LoadFromStream(TStream& stream) override;

private:
  std::vector<int32_t> elements_;
};

class TValueArrayString final : public TValueArrayCustom {
public:
  using TValueArrayCustom::TValueArrayCustom;
  void SetLength(int32_t count) override;
  bool GetElement(int64_t offset, TReturnValue& value) const override;
  bool SetElement(int64_t offset, const TReturnValue& value) override;
  void ResetElements() override;
  bool SaveToStream(TStream& stream) const override;
  bool LoadFromStream(TStream& stream) override;

private:
  std::vector<std::string> elements_;
};

// Object names. An owning variable (reference flag off) creates an object for
// each new element, named depth + "_" + variable name + "," + index, deletes
// the objects of elements that go away, and saves and loads each object right
// after its name, all through the callbacks.
class TValueArrayObject final : public TValueArrayCustom {
public:
  TValueArrayObject(std::string name, std::string className, bool reference, int32_t depth,
                    const TObjectCallbacks& callbacks)
      : TValueArrayCustom(std::move(name), std::move(className), ElementKind::Object, reference, depth),
        callbacks_(callbacks) {}
  void SetLength(int32_t count) override;
  bool GetElement(int64_t offset, TReturnValue& value) const override;
  bool SetElement(int64_t offset, const TReturnValue& value) override;
  void ResetElements() override;
  bool SaveToStream(TStream& stream) const override;
  bool LoadFromStream(TStream& stream) override;

private:
  const TObjectCallbacks& callbacks_;  // owned by the variable space, which outlives its arrays
  std::vector<std::string> elements_;
};

// A new empty array of the element kind.
std::unique_ptr<TValueArrayCustom> MakeValueArray(ElementKind kind, std::string name, std::string className,
                                                  bool reference, int32_t depth, const TObjectCallbacks& callbacks);

} // namespace vel
