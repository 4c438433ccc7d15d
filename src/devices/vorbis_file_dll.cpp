/*
 * Loads the Ogg Vorbis decoder library into one global TVorbisFileDLL and binds its entry points
 * by name. Load reports failure by throwing, naming either the first entry that could not be bound
 * or the expanded library path. LoadVorbisFileDLL frees the previous instance first and installs
 * the new one only after Load returns.
 */
#include "devices/vorbis_file_dll.h"

#include "platform/sjis.h"

#include <cstdio>
#include <filesystem>
#include <vector>

namespace vel {

namespace {

std::unique_ptr<TVorbisFileDLL> instance;

std::string Formatted(const std::string& format, const std::string& value) {
  // Room for the format, the value and a terminator, which fits a format holding one %s.
  std::vector<char> text(format.size() + value.size() + 1);
  std::snprintf(text.data(), text.size(), format.c_str(), value.c_str());
  return text.data();
}

// The path as the program sees it from the current folder.
std::string ExpandedPath(std::string_view path) {
  std::error_code ec;
  const std::string folder = std::filesystem::current_path(ec).string();
  // When the current folder cannot be read, the path is used as given.
  const std::string full = ec ? std::string(path) : folder + "/" + std::string(path);
  // Converted to Shift-JIS for the message; the UTF-8 text is kept when conversion fails.
  return Utf8ToSjis(full).value_or(full);
}

} // namespace

void TVorbisFileDLL::Load(std::string_view path) {
  if (!LoadDLL(path)) {
    // A name left in missingEntry_ by BindEntries becomes the message; otherwise the message
    // carries the library path.
    if (!missingEntry_.empty()) throw EVorbisFileDLL(Formatted(Sjis("関数(%s)の所得に失敗しました"), missingEntry_));
    throw EVorbisFileDLL(Formatted(Sjis("wuvorbis.dllの読み込みに失敗。\r\n(%s)"), ExpandedPath(path)));
  }
  // With processor detection on, the decoder is set to the processor type it reports.
  if (detectProcessor_) SetCPUType(DetectCPU());
}

bool TVorbisFileDLL::BindEntries() {
  const auto bind = [this](const char* name, auto& entry) {
    // After the first failure the remaining binds are skipped, so missingEntry_ keeps the first
    // missing name and the result is true only when all 33 are bound.
    if (!missingEntry_.empty()) return;
    if (!GetProc(name, entry)) missingEntry_ = name;
  };
  bind("wu_SetCPUType", SetCPUType);
  bind("wu_DetectCPU", DetectCPU);
  bind("wu_ScaleOutput", ScaleOutput);
  bind("wu_ov_info", info);
  bind("wu_ov_clear", clear);
  bind("wu_ov_open_callbacks", open_callbacks);
  bind("wu_ov_test_callbacks", test_callbacks);
  bind("wu_ov_test_open", test_open);
  bind("wu_ov_bitrate", bitrate);
  bind("wu_ov_bitrate_instant", bitrate_instant);
  bind("wu_ov_streams", streams);
  bind("wu_ov_serialnumber", serialnumber);
  bind("wu_ov_seekable", seekable);
  bind("wu_ov_raw_total", raw_total);
  bind("wu_ov_time_total", time_total);
  bind("wu_ov_pcm_total", pcm_total);
  bind("wu_ov_raw_seek", raw_seek);
  bind("wu_ov_pcm_seek", pcm_seek);
  bind("wu_ov_pcm_seek_page", pcm_seek_page);
  bind("wu_ov_time_seek", time_seek);
  bind("wu_ov_time_seek_page", time_seek_page);
  bind("wu_ov_raw_seek_lap", raw_seek_lap);
  bind("wu_ov_pcm_seek_lap", pcm_seek_lap);
  bind("wu_ov_pcm_seek_page_lap", pcm_seek_page_lap);
  bind("wu_ov_time_seek_lap", time_seek_lap);
  bind("wu_ov_time_seek_page_lap", time_seek_page_lap);
  bind("wu_ov_raw_tell", raw_tell);
  bind("wu_ov_pcm_tell", pcm_tell);
  bind("wu_ov_time_tell", time_tell);
  bind("wu_ov_comment", comment);
  bind("wu_ov_read_float", read_float);
  bind("wu_ov_read", read);
  bind("wu_ov_crosslap", crosslap);
  return missingEntry_.empty();
}

bool LoadVorbisFileDLL(std::string_view path) {
  // The old instance is freed before loading, so a throw from Load leaves no global instance.
  instance.reset();
  auto dll = std::make_unique<TVorbisFileDLL>(true);
  dll->Load(path);
  instance = std::move(dll);
  return true;
}

void FreeVorbisFileDLL() { instance.reset(); }

TVorbisFileDLL* VorbisFileDLL() { return instance.get(); }

} // namespace vel
