#pragma once
#include "script/interpreter/script_services.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vel {

class TInput;

// One hot key: its input code word and four texts; the second is a
// system-action word and the third its number.
struct TSystemKeyData {
  int32_t code = 0;
  std::string label;
  std::string action;
  std::string parameter;
  std::string extra;
};

// The hot keys a script binds to system actions, polled once per frame in the
// order they were added.
class TVelSystemKey final : public TScriptSystemKeys {
public:
  // The number of keys a save record may hold.
  static constexpr int32_t MaxKeys = 4096;

  explicit TVelSystemKey(const TInput* input) : input_(input) {}

  // Ignored when a key with that code exists, so the first binding wins.
  void Add(TSystemKeyData key);
  void Remove(int32_t code);
  // Removes every key and enables the list.
  void Clear() override;
  void SetDisabled(bool disabled) { disabled_ = disabled; }
  bool Disabled() const { return disabled_; }
  const std::vector<TSystemKeyData>& Keys() const { return keys_; }

  // The first key, in the order added, whose code the input reports; nothing
  // while disabled or without an input device.
  std::optional<THotKeyHit> Poll() override;

  bool SaveToStream(TStream& stream) override;
  // False, with the keys unchanged, when the record is cut short or holds
  // more than MaxKeys keys.
  bool LoadFromStream(TStream& stream) override;

private:
  const TInput* input_;
  std::vector<TSystemKeyData> keys_;
  bool disabled_ = false;
};

} // namespace vel
