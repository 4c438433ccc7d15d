#pragma once
#include "base/dll_object.h"
#include "devices/wuvorbis_api.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vel {

class EVorbisFileDLL : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The entry points of the Ogg Vorbis decoder "DLL\wuvorbis.dll".
class TVorbisFileDLL final : public TDLLObject {
public:
  explicit TVorbisFileDLL(bool detectProcessor) : detectProcessor_(detectProcessor) {}

  // Loads and binds all 33 entries; throws EVorbisFileDLL "wuvorbis.dllの読み込みに失敗。"
  // with the expanded path when the library cannot be loaded, "関数(%s)の所得に失敗しました"
  // naming the first missing entry.
  void Load(std::string_view path);

  wu_SetCPUType_t SetCPUType = nullptr;
  wu_DetectCPU_t DetectCPU = nullptr;
  wu_ScaleOutput_t ScaleOutput = nullptr;
  wu_ov_info_t info = nullptr;
  wu_ov_clear_t clear = nullptr;
  wu_ov_open_callbacks_t open_callbacks = nullptr;
  wu_ov_test_callbacks_t test_callbacks = nullptr;
  wu_ov_test_open_t test_open = nullptr;
  wu_ov_bitrate_t bitrate = nullptr;
  wu_ov_bitrate_instant_t bitrate_instant = nullptr;
  wu_ov_streams_t streams = nullptr;
  wu_ov_serialnumber_t serialnumber = nullptr;
  wu_ov_seekable_t seekable = nullptr;
  wu_ov_raw_total_t raw_total = nullptr;
  wu_ov_time_total_t time_total = nullptr;
  wu_ov_pcm_total_t pcm_total = nullptr;
  wu_ov_seek64_t raw_seek = nullptr;
  wu_ov_seek64_t pcm_seek = nullptr;
  wu_ov_seek64_t pcm_seek_page = nullptr;
  wu_ov_seek_time_t time_seek = nullptr;
  wu_ov_seek_time_t time_seek_page = nullptr;
  wu_ov_seek64_t raw_seek_lap = nullptr;
  wu_ov_seek64_t pcm_seek_lap = nullptr;
  wu_ov_seek64_t pcm_seek_page_lap = nullptr;
  wu_ov_seek_time_t time_seek_lap = nullptr;
  wu_ov_seek_time_t time_seek_page_lap = nullptr;
  wu_ov_tell64_t raw_tell = nullptr;
  wu_ov_tell64_t pcm_tell = nullptr;
  wu_ov_time_tell_t time_tell = nullptr;
  wu_ov_comment_t comment = nullptr;
  wu_ov_read_float_t read_float = nullptr;
  wu_ov_read_t read = nullptr;
  wu_ov_crosslap_t crosslap = nullptr;

protected:
  bool BindEntries() override;

private:
  bool detectProcessor_;
  std::string missingEntry_;
};

// Replaces the global instance with one that detects the processor and loads
// `path` ("DLL\wuvorbis.dll") into it; throws as TVorbisFileDLL::Load.
bool LoadVorbisFileDLL(std::string_view path);
void FreeVorbisFileDLL();
// The global instance, or nullptr.
TVorbisFileDLL* VorbisFileDLL();

} // namespace vel
