#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vel {

class TStream;

// Status of a channel in its save record and as the sound manager reports it.
constexpr uint8_t kSoundClosed = 0;        // nothing loaded
constexpr uint8_t kSoundStopped = 1;
constexpr uint8_t kSoundPlayingOnce = 2;
constexpr uint8_t kSoundPlayingLooped = 3;

constexpr int kSoundGroupCount = 256;
// Longest file name a record holds (one length byte, then the characters).
constexpr size_t kSoundRecordNameMax = 127;

// The save record of one stream channel (1313 bytes).
struct TSSoundChannelRecord {
  static constexpr size_t kBytes = 1313;
  static constexpr int kBands = 256;

  std::string fileName;
  int32_t volume = 255;      // 0 .. 255
  int32_t fadeMs = 0;        // of the last volume change
  int32_t skipSilence = 0;   // threshold
  int32_t seekMs = 0;        // last seek
  uint8_t status = kSoundClosed;
  std::array<float, kBands> bandGains = FlatGains();
  int32_t group = 0;         // 0 .. 255
  int32_t tag = 0;
  int32_t agcLevel = 0;      // 0 .. 255
  float positionSeconds = 0; // play position when saved

  static constexpr std::array<float, kBands> FlatGains() {
    std::array<float, kBands> gains{};
    gains.fill(1.0f);
    return gains;
  }
  void Write(TStream& stream) const;
  // Nothing for a name longer than 127 bytes, a status above 3, a group
  // outside 0 .. 255, or a gain or position that is not a finite number >= 0.
  static std::optional<TSSoundChannelRecord> Parse(std::span<const uint8_t, kBytes> bytes);
};

// The save record of one effect channel (274 bytes).
struct TDSoundChannelRecord {
  static constexpr size_t kBytes = 274;

  std::string fileName;
  int32_t volume = 255; // 0 .. 255
  uint8_t status = kSoundClosed;
  int32_t group = 0;    // 0 .. 255
  int32_t tag = 0;
  bool fromData = false; // filled from PCM data rather than a file

  void Write(TStream& stream) const;
  // Nothing for a name longer than 127 bytes, a status above 3, a group
  // outside 0 .. 255 or a data flag other than 0 or 1.
  static std::optional<TDSoundChannelRecord> Parse(std::span<const uint8_t, kBytes> bytes);
};

// `count` records of RecordT read from the stream; nothing at a short read or
// when any record is bad.
template <typename RecordT>
std::optional<std::vector<RecordT>> ReadSoundRecords(TStream& stream, size_t count);

} // namespace vel
