#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TStream;

// A list of unique texts, compared without regard to case, kept in the order added.
class TVelStringList {
public:
  TVelStringList() = default;
  virtual ~TVelStringList() = default;

  virtual void Clear();
  // Appends the text unless an equal entry exists.
  virtual void Add(std::string_view text);
  // Removes the first equal entry.
  virtual void Remove(std::string_view text);
  // int32 count, then each entry as a stream string; false for an absent stream.
  virtual bool SaveToStream(TStream* stream) const;
  // Clears, then reads what SaveToStream wrote; false for an absent stream, a
  // short read or a count the rest of the stream cannot hold.
  virtual bool LoadFromStream(TStream* stream);

  int Count() const { return static_cast<int>(items_.size()); }
  const std::vector<std::string>& Items() const { return items_; }

private:
  int IndexOf(std::string_view text) const;

  std::vector<std::string> items_;
};

// The search directories of a script: a name is resolved to itself when the
// data layer knows it, else to the first directory (in the order added) that
// holds it.
class TVelPath : public TVelStringList {
public:
  using TExistsCallback = std::function<bool(const std::string& name)>;
  using TFoundCallback = std::function<void(const std::string& name)>;

  void Clear() override;
  // Adds a directory; a non-empty one gets a trailing backslash.
  void Add(std::string_view directory) override;
  bool SaveToStream(TStream* stream) const override;
  bool LoadFromStream(TStream* stream) override;

  // The name itself or directory + name, or empty when nothing is found. With
  // `notify` the found callback is told of the result.
  std::string Resolve(std::string_view name, bool notify) const;

  void SetExistsCallback(TExistsCallback callback) { exists_ = std::move(callback); }
  void SetFoundCallback(TFoundCallback callback) { found_ = std::move(callback); }
  uint8_t Lock() const { return lock_; }
  void SetLock(uint8_t lock) { lock_ = lock; }

private:
  TExistsCallback exists_;
  TFoundCallback found_;
  uint8_t lock_ = 0;  // set by the "path" command; only reported back
};

} // namespace vel
