/*
 * Keeps the hot key bindings, one per key code in the order added, and reports the first bound key
 * the input state shows pressed. Saving writes the disabled flag, the count and each binding;
 * loading reads into a new list and swaps it in only once every binding has been read.
 */
#include "script/interpreter/system_keys.h"

#include "base/stream.h"
#include "base/stream_string.h"
#include "devices/input_state.h"

#include <algorithm>

namespace vel {

void TVelSystemKey::Add(TSystemKeyData key) {
  // A second binding for a code already bound is ignored; the first one stays.
  const bool exists = std::any_of(keys_.begin(), keys_.end(), [&](const TSystemKeyData& k) { return k.code == key.code; });
  if (!exists) keys_.push_back(std::move(key));
}

void TVelSystemKey::Remove(int32_t code) {
  std::erase_if(keys_, [code](const TSystemKeyData& k) { return k.code == code; });
}

void TVelSystemKey::Clear() {
  keys_.clear();
  disabled_ = false;
}

std::optional<THotKeyHit> TVelSystemKey::Poll() {
  if (disabled_ || !input_) return std::nullopt;
  for (const TSystemKeyData& key : keys_) {
    // When several bound keys are pressed, the one added first wins.
    if (input_->IsInput(key.code)) return THotKeyHit{key.action, key.label, key.parameter};
  }
  return std::nullopt;
}

bool TVelSystemKey::SaveToStream(TStream& stream) {
  // A write error surfaces as EStreamError and becomes false; what was already written stays in
  // the stream.
  try {
    stream.WriteU8(disabled_ ? 1 : 0);
    stream.WriteI32(int32_t(keys_.size()));
    for (const TSystemKeyData& key : keys_) {
      stream.WriteI32(key.code);
      for (const std::string* text : {&key.label, &key.action, &key.parameter, &key.extra})
        WriteStreamString(&stream, *text);
    }
  } catch (const EStreamError&) {
    return false;
  }
  return true;
}

bool TVelSystemKey::LoadFromStream(TStream& stream) {
  uint8_t disabled = 0;
  int32_t count = 0;
  // MaxKeys bounds the count before anything is allocated.
  if (!stream.TryReadU8(disabled) || !stream.TryReadI32(count) || count < 0 || count > MaxKeys) return false;
  std::vector<TSystemKeyData> keys(static_cast<size_t>(count));
  for (TSystemKeyData& key : keys) {
    if (!stream.TryReadI32(key.code)) return false;
    for (std::string* text : {&key.label, &key.action, &key.parameter, &key.extra})
      if (!ReadStreamString(&stream, *text)) return false;
  }
  // Assigned only after every binding has been read, so a failed load leaves the current keys and
  // disabled flag unchanged.
  keys_ = std::move(keys);
  disabled_ = disabled != 0;
  return true;
}

} // namespace vel
