/*
 * Adapts the log data store to the interpreter's backlog interface: each override forwards
 * directly to the owned data_, and Data() gives direct access to the same store.
 */
#pragma once
#include "objects/log_data.h"
#include "script/interpreter/script_services.h"

namespace vel {

// The interpreter's backlog part over the backlog store.
class TLogDataBacklog final : public TScriptBacklog {
public:
  TVelLogData& Data() { return data_; }
  const TVelLogData& Data() const { return data_; }

  bool SaveToStream(TStream& stream) override;
  bool LoadFromStream(TStream& stream) override;
  void Clear() override { data_.Clear(); }
  void Add(std::string_view text, std::string_view name, int32_t gainLevel, int32_t volume, int32_t skipSilence,
           int32_t seek, std::string_view voice) override {
    data_.Add(text, name, gainLevel, volume, skipSilence, seek, voice);
  }
  // The index goes to the store unchanged, so any range handling is done by GetPlainText.
  std::string EntryPlainText(int index) const override { return data_.GetPlainText(index); }

private:
  TVelLogData data_;
};

} // namespace vel
