/*
 * Converts the save records of stream and effect channels to and from fixed-size byte blocks. Each
 * Write lays the fields out in order, with a zero-padded name field and trailing zero padding.
 * Each Parse reads them back from fixed offsets, clamping volumes and refusing values the sound
 * manager could not use. ReadSoundRecords reads a given number of blocks and gives all of them or
 * nothing.
 */
#include "devices/sound_records.h"

#include "base/stream.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace vel {

namespace {

// A length byte and up to 127 characters, zero-padded to 128 bytes.
void WriteName(TStream& stream, const std::string& name) {
  // Value-initialised, so the bytes after the name are zero: "bgm.ogg" gives a length byte of 7,
  // seven characters and 120 zeros. A longer name is cut to its first 127 bytes.
  std::array<uint8_t, kSoundRecordNameMax + 1> field{};
  const size_t length = std::min(name.size(), kSoundRecordNameMax);
  field[0] = static_cast<uint8_t>(length);
  std::memcpy(field.data() + 1, name.data(), length);
  stream.WriteBuffer(field.data(), field.size());
}

std::optional<std::string> ReadName(const uint8_t* field) {
  // A length byte above 127 would reach past the 128-byte field, so the record is refused.
  if (field[0] > kSoundRecordNameMax) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(field + 1), field[0]);
}

int32_t ReadI32(const uint8_t* p) {
  // Little-endian: the bytes 01 02 00 00 give 0x0201 = 513.
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// The four bytes are taken as the float's bit pattern, the reverse of WriteF32.
float ReadF32(const uint8_t* p) { return std::bit_cast<float>(static_cast<uint32_t>(ReadI32(p))); }

void WriteF32(TStream& stream, float value) { stream.WriteU32(std::bit_cast<uint32_t>(value)); }

void WriteZeros(TStream& stream, size_t count) {
  const std::vector<uint8_t> zeros(count, 0);
  stream.WriteBuffer(zeros.data(), zeros.size());
}

bool ValidGroup(int32_t group) { return group >= 0 && group < kSoundGroupCount; }
bool FiniteNonNegative(float value) { return std::isfinite(value) && value >= 0; }

} // namespace

// Offsets: name 0, volume 128, fade 132, skip 136, seek 140, status 144, 256 gains from 145, group
// 1169, tag 1173, AGC 1177, position 1181, then 128 zero bytes up to 1313.
void TSSoundChannelRecord::Write(TStream& stream) const {
  WriteName(stream, fileName);
  stream.WriteI32(volume);
  stream.WriteI32(fadeMs);
  stream.WriteI32(skipSilence);
  stream.WriteI32(seekMs);
  stream.WriteU8(status);
  for (float gain : bandGains) WriteF32(stream, gain);
  stream.WriteI32(group);
  stream.WriteI32(tag);
  stream.WriteI32(agcLevel);
  WriteF32(stream, positionSeconds);
  WriteZeros(stream, 128);
}

std::optional<TSSoundChannelRecord> TSSoundChannelRecord::Parse(std::span<const uint8_t, kBytes> bytes) {
  const uint8_t* p = bytes.data();
  TSSoundChannelRecord r;
  auto name = ReadName(p);
  if (!name) return std::nullopt;
  r.fileName = std::move(*name);
  // Volume and AGC level are clamped to 0 .. 255 rather than refused; fade, skip, seek and tag are
  // taken as read.
  r.volume = std::clamp(ReadI32(p + 128), 0, 255);
  r.fadeMs = ReadI32(p + 132);
  r.skipSilence = ReadI32(p + 136);
  r.seekMs = ReadI32(p + 140);
  r.status = p[144];
  for (int band = 0; band < kBands; ++band) r.bandGains[band] = ReadF32(p + 145 + band * 4);
  r.group = ReadI32(p + 1169);
  r.tag = ReadI32(p + 1173);
  r.agcLevel = std::clamp(ReadI32(p + 1177), 0, 255);
  r.positionSeconds = ReadF32(p + 1181);
  if (r.status > kSoundPlayingLooped || !ValidGroup(r.group) || !FiniteNonNegative(r.positionSeconds) ||
      !std::all_of(r.bandGains.begin(), r.bandGains.end(), FiniteNonNegative))
    return std::nullopt;
  return r;
}

void TDSoundChannelRecord::Write(TStream& stream) const {
  WriteName(stream, fileName);
  stream.WriteI32(volume);
  stream.WriteU8(status);
  stream.WriteI32(group);
  stream.WriteI32(tag);
  stream.WriteU8(fromData ? 1 : 0);
  // Four zero bytes kept in the layout; Parse skips them, as it skips the 128 padding bytes.
  stream.WriteI32(0);
  WriteZeros(stream, 128);
}

std::optional<TDSoundChannelRecord> TDSoundChannelRecord::Parse(std::span<const uint8_t, kBytes> bytes) {
  const uint8_t* p = bytes.data();
  TDSoundChannelRecord r;
  auto name = ReadName(p);
  if (!name) return std::nullopt;
  r.fileName = std::move(*name);
  r.volume = std::clamp(ReadI32(p + 128), 0, 255);
  r.status = p[132];
  r.group = ReadI32(p + 133);
  r.tag = ReadI32(p + 137);
  if (r.status > kSoundPlayingLooped || !ValidGroup(r.group) || p[141] > 1) return std::nullopt;
  r.fromData = p[141] == 1;
  return r;
}

template <typename RecordT>
std::optional<std::vector<RecordT>> ReadSoundRecords(TStream& stream, size_t count) {
  std::vector<RecordT> records;
  std::array<uint8_t, RecordT::kBytes> bytes{};
  for (size_t i = 0; i < count; ++i) {
    // A short read or any bad record drops the records already parsed, so the caller gets all
    // `count` records or none.
    if (stream.Read(bytes.data(), bytes.size()) != bytes.size()) return std::nullopt;
    auto record = RecordT::Parse(bytes);
    if (!record) return std::nullopt;
    records.push_back(std::move(*record));
  }
  return records;
}

// Only these two record types are instantiated, so other files can use the template with these
// alone.
template std::optional<std::vector<TSSoundChannelRecord>> ReadSoundRecords(TStream&, size_t);
template std::optional<std::vector<TDSoundChannelRecord>> ReadSoundRecords(TStream&, size_t);

} // namespace vel
