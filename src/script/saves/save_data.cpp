/*
 * Builds, writes and reads save files. Each file has a fixed header holding the magic, the
 * scramble and compress flags, the save time as a double count of days, four short texts, a
 * preview and a check block. A length-prefixed thumbnail BMP follows, then the length-prefixed
 * data body. The whole file is wrapped by the checked-stream format. Loading checks the magic and
 * the check block against keyParameter_ before any size is trusted. It then undoes the scramble
 * and the compression in the reverse of the order used on saving.
 */
#include "script/saves/save_data.h"

#include "base/bpe_stream.h"
#include "base/checked_stream.h"
#include "base/little_endian.h"
#include "base/scramble.h"
#include "base/setting_ranges.h"
#include "base/whole_file.h"
#include "base/sjis_text.h"
#include "platform/clock.h"
#include "script/saves/save_folder.h"
#include "script/reader/script_reader.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <ctime>

namespace vel {

namespace {

// The magic is zero-padded to kMagicSize bytes. The flag bytes sit at 16 and 17, the 8-byte time
// at 18, and the four 128-byte texts from 26, followed by the preview and the check block.
constexpr std::string_view kMagic = "VELSAVE110";
constexpr size_t kMagicSize = 16;
constexpr size_t kScrambleFlagOffset = 16;
constexpr size_t kCompressFlagOffset = 17;
constexpr size_t kTimeOffset = 18;
constexpr size_t kTextOffset = 26;
constexpr size_t kShortStringSize = 128;
constexpr size_t kPreviewOffset = kTextOffset + TVelSaveData::kTextCount * kShortStringSize;
constexpr size_t kCheckOffset = kPreviewOffset + kShortStringSize;
static_assert(kPreviewOffset == 538 && kCheckOffset == 666);
// A 5-5-5 BMP of the largest screen: headers and rows of 2 bytes a pixel.
constexpr int64_t kLargestThumbnailBytes = 1024 + int64_t{kLargestScreenSide} * kLargestScreenSide * 2;

// Days from 1 March of year 0 (proleptic Gregorian) to the given date.
constexpr int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // January and February count as the last months of the previous year, so a leap day falls at the
  // end of the counted year.
  y -= m <= 2;
  // Integer division truncates toward zero, so negative years are shifted to floor into the right
  // 400-year era.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Counting months from March, (153 * mp + 2) / 5 gives the days before each month. For December,
  // mp = 9 and (1377 + 2) / 5 = 275.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe;
}

// The inverse of DaysFromCivil: it splits the day count into a 400-year era, a year within it and
// a day within a March-first year.
void CivilFromDays(int64_t z, TSaveTime& t) {
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // The subtracted and added terms remove the leap days from the count, so dividing by 365 gives
  // the year of the era.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  // January and February were counted in the previous year, so the year moves on by one for them.
  t.Year = static_cast<int>(yoe + era * 400 + (m <= 2));
  t.Month = static_cast<int>(m);
  t.Day = static_cast<int>(d);
}

// Traced through DaysFromCivil, this gives 693899, so a stored 0.0 is 30 December 1899 and 1
// January 1900 encodes as 2.0.
constexpr int64_t kEpochDays = DaysFromCivil(1899, 12, 30);
constexpr int64_t kMsPerDay = 86400000;

// The field must already be zero, as header_ is after fill(0); only the length byte and the text
// bytes are written.
void PutShortString(uint8_t* field, std::string_view text) {
  const std::string cut = CutShortString(text);
  field[0] = static_cast<uint8_t>(cut.size());
  std::memcpy(field + 1, cut.data(), cut.size());
}

std::string GetShortString(const uint8_t* field) {
  // The length is capped at 127, so a corrupt length byte stays inside the 128-byte field.
  return std::string(reinterpret_cast<const char*>(field) + 1, std::min<size_t>(field[0], kShortStringSize - 1));
}

} // namespace

// The check block is the scrambled kSaveCheckText. CheckBlockMatches unscrambles it and compares,
// so a file written under another keyParameter_ is rejected.
void WriteCheckBlock(uint8_t* block, int32_t key) {
  std::memcpy(block, kSaveCheckText.data(), kSaveCheckText.size());
  ScrambleBlockEncode(block, kSaveCheckText.size(), key);
}

bool CheckBlockMatches(const uint8_t* block, int32_t key) {
  uint8_t plain[kSaveCheckText.size()];
  std::memcpy(plain, block, sizeof plain);
  ScrambleBlockDecode(plain, sizeof plain, key);
  return std::memcmp(plain, kSaveCheckText.data(), sizeof plain) == 0;
}

double EncodeSaveTime(const TSaveTime& time) {
  const int64_t days = DaysFromCivil(time.Year, time.Month, time.Day) - kEpochDays;
  // The time of day becomes a fraction of a day; for example, 12:00:00 adds 43200 / 86400 = 0.5.
  const double seconds = time.Hour * 3600.0 + time.Minute * 60.0 + time.Second;
  return static_cast<double>(days) + seconds / 86400.0;
}

TSaveTime DecodeSaveTime(double days) {
  TSaveTime time;
  // A non-finite value or one beyond 1e8 days gives the default-constructed TSaveTime.
  if (!std::isfinite(days) || std::fabs(days) > 1e8) return time;
  double whole = std::floor(days);
  // Rounding to whole milliseconds can reach a full day, for example a fraction of 0.9999999999;
  // the carry below moves it into the next day.
  int64_t ms = std::llround((days - whole) * kMsPerDay);
  if (ms >= kMsPerDay) {
    whole += 1;
    ms -= kMsPerDay;
  }
  CivilFromDays(static_cast<int64_t>(whole) + kEpochDays, time);
  time.Hour = static_cast<int>(ms / 3600000);
  time.Minute = static_cast<int>(ms / 60000 % 60);
  time.Second = static_cast<int>(ms / 1000 % 60);
  return time;
}

namespace {

// The fixed start of SaveTimeNow; set before the engine runs, read on its thread.
std::optional<double> saveTimeStart;

} // namespace

// With a start set, SaveTimeNow no longer reads the wall clock.
void SetSaveTimeStart(std::optional<TSaveTime> start) {
  saveTimeStart = start ? std::optional<double>(EncodeSaveTime(*start)) : std::nullopt;
}

double SaveTimeNow() {
  // The stored start plus NowMs() taken as a fraction of a day.
  if (saveTimeStart) return *saveTimeStart + static_cast<double>(NowMs()) / kMsPerDay;
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  const TSaveTime date{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, 0, 0, 0};
  // Local time, with nanoseconds truncated to whole milliseconds by integer division.
  const double ms = (local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec) * 1000.0 + now.tv_nsec / 1000000;
  return EncodeSaveTime(date) + ms / kMsPerDay;
}

void TVelSaveData::Clear() {
  header_.fill(0);
  thumbnail_.reset();
  data_.reset();
}

void TVelSaveData::SetHeader(std::string_view text1, std::string_view text2, std::string_view text3,
                             std::string_view text4, std::string_view previewSource) {
  header_.fill(0);
  std::memcpy(header_.data(), kMagic.data(), kMagic.size());
  // The double is stored as its raw bits in little-endian order.
  const uint64_t time = std::bit_cast<uint64_t>(SaveTimeNow());
  StoreLE(&header_[kTimeOffset], time);
  const std::string_view texts[kTextCount] = {text1, text2, text3, text4};
  for (size_t i = 0; i < kTextCount; ++i) PutShortString(header_.data() + kTextOffset + i * kShortStringSize, texts[i]);
  // The preview is SJISCopy of the source from position 1 for kPreviewCharacters. It is then cut
  // to whole characters within 127 bytes.
  PutShortString(header_.data() + kPreviewOffset, SJISCopy(previewSource, 1, kPreviewCharacters));
}

void TVelSaveData::SetThumbnail(const TThumbnailBitmap& bitmap) {
  thumbnail_ = bitmap.Empty() ? nullptr : std::make_unique<TThumbnailBitmap>(bitmap);
}

// The caller's stream position is restored after the copy.
void TVelSaveData::SetData(TStream& stream) {
  const int64_t position = stream.Position();
  data_ = std::make_unique<TMemoryStream>();
  data_->CopyFrom(stream, 0);
  data_->SetPosition(0);
  stream.SetPosition(position);
}

// An uncompressed body must leave room within the whole-file limit for the header, the largest
// possible thumbnail and 64 more bytes.
int64_t TVelSaveData::MaxDataSize(bool compress) {
  if (compress) return kBpeMaxExpandedSize;
  return WholeFileLimit(TWholeFileKind::Save) - int64_t{kHeaderSize} - kLargestThumbnailBytes - 64;
}

bool TVelSaveData::SaveToStream(TStream* stream, bool scramble, bool compress) {
  if (!data_ || !stream) return false;
  // The flags and the check block are rewritten on each save, so the header follows the options of
  // the last save.
  header_[kScrambleFlagOffset] = scramble ? 1 : 0;
  header_[kCompressFlagOffset] = compress ? 1 : 0;
  WriteCheckBlock(header_.data() + kCheckOffset, keyParameter_);

  TMemoryStream file;
  file.WriteBuffer(header_.data(), header_.size());
  if (thumbnail_) {
    TMemoryStream bmp;
    WriteBmp555(*thumbnail_, bmp);
    file.WriteI32(static_cast<int32_t>(bmp.Size()));
    file.WriteBuffer(bmp.Memory(), static_cast<size_t>(bmp.Size()));
  } else {
    file.WriteI32(0);
  }

  // The limit applies to the data before compression; a compressed body is limited by its expanded
  // size.
  if (data_->Size() > MaxDataSize(compress)) return false;
  auto body = std::make_unique<TMemoryStream>(data_->Bytes());
  if (compress) {
    body = BpeCompressStream(std::move(body), false);
    if (!body) return false;
  }
  // The length is written as a 32-bit signed field.
  if (body->Size() > INT32_MAX) return false;
  // Scrambling is applied after compression; Load unscrambles first and then expands.
  if (scramble) ScrambleBlockEncode(body->Memory(), static_cast<size_t>(body->Size()), keyParameter_);
  file.WriteI32(static_cast<int32_t>(body->Size()));
  file.WriteBuffer(body->Memory(), static_cast<size_t>(body->Size()));
  return WriteCheckedStream(&file, stream);
}

bool TVelSaveData::SaveToFile(std::string_view fileName, bool scramble, bool compress) {
  TMemoryStream file;
  if (!SaveToStream(&file, scramble, compress)) return false;
  // A save too large to be loaded again is not written: the old file stays.
  if (file.Size() > WholeFileLimit(TWholeFileKind::Save)) return false;
  return ReplaceFileContents(fileName, file);
}

// The checked-stream wrapper is read first. Any failure clears everything, so no partly loaded
// header or data remains.
bool TVelSaveData::LoadFromStream(TStream& stream, bool wantThumbnail, bool wantData) {
  Clear();
  auto payload = ReadCheckedStream(&stream);
  if (payload && Load(*payload, payload->Size(), wantThumbnail, wantData)) return true;
  Clear();
  return false;
}

// Reads straight from the stream after the checked-stream head. The end of the payload is the
// current position plus the size the head gives. Stream errors become false.
bool TVelSaveData::LoadFront(TStream& stream, bool wantThumbnail) {
  Clear();
  try {
    uint32_t checksum = 0, size = 0;
    if (ReadCheckedStreamHead(stream, checksum, size) && Load(stream, stream.Position() + size, wantThumbnail, false))
      return true;
  } catch (const EStreamError&) {
  }
  Clear();
  return false;
}

bool TVelSaveData::Load(TStream& payload, int64_t end, bool wantThumbnail, bool wantData) {
  const auto remaining = [&] { return end - payload.Position(); };
  if (remaining() < static_cast<int64_t>(header_.size()) ||
      payload.Read(header_.data(), header_.size()) != header_.size())
    return false;
  // The magic is compared only up to its first zero byte within the 16-byte field.
  const auto magicEnd = std::find(header_.begin(), header_.begin() + kMagicSize, 0);
  if (std::string_view(reinterpret_cast<const char*>(header_.data()), magicEnd - header_.begin()) != kMagic)
    return false;
  if (!CheckBlockMatches(header_.data() + kCheckOffset, keyParameter_)) return false;

  // Each size is checked against what remains before it is used.
  int32_t thumbnailSize = 0;
  // A negative size, or one larger than what remains, is refused before seeking or allocating.
  if (!payload.TryReadI32(thumbnailSize) || thumbnailSize < 0 || thumbnailSize > remaining()) return false;
  const int64_t thumbnailStart = payload.Position();
  if (wantThumbnail && thumbnailSize >= 1) {
    // Nothing larger than a 5-5-5 BMP of the largest screen is accepted.
    if (thumbnailSize > kLargestThumbnailBytes) return false;
    std::vector<uint8_t> bmp(static_cast<size_t>(thumbnailSize));
    if (payload.Read(bmp.data(), bmp.size()) != bmp.size()) return false;
    thumbnail_ = ReadBmp555(bmp.data(), bmp.size());
    if (!thumbnail_) return false;
  }
  // The thumbnail is skipped this way whether or not it was read.
  payload.SetPosition(thumbnailStart + thumbnailSize);

  int32_t dataSize = 0;
  if (!payload.TryReadI32(dataSize) || dataSize < 0 || dataSize > remaining()) return false;
  // A front-only load ends here, after the data size has been checked.
  if (!wantData) return true;
  auto body = std::make_unique<TMemoryStream>();
  body->SetSize(dataSize);
  if (payload.Read(body->Memory(), static_cast<size_t>(dataSize)) != static_cast<size_t>(dataSize)) return false;
  if (Scrambled()) ScrambleBlockDecode(body->Memory(), static_cast<size_t>(body->Size()), keyParameter_);
  if (Compressed()) {
    body = BpeCompressStream(std::move(body), true);
    if (!body) return false;
  }
  body->SetPosition(0);
  data_ = std::move(body);
  return true;
}

// Without data, only the front of the file is read through an open file. With data, the whole file
// is read under the save-file limit.
bool TVelSaveData::LoadFromFile(std::string_view fileName, bool wantThumbnail, bool wantData) {
  Clear();
  if (!wantData) {
    auto file = OpenFileBeneathForRead(fileName);
    return file && LoadFront(*file, wantThumbnail);
  }
  auto file = ReadWholeFileBeneath(fileName, TWholeFileKind::Save);
  return file && LoadFromStream(*file, wantThumbnail, wantData);
}

bool TVelSaveData::Scrambled() const { return header_[kScrambleFlagOffset] != 0; }
bool TVelSaveData::Compressed() const { return header_[kCompressFlagOffset] != 0; }

// The raw double day count; DecodeSaveTime turns it into a date and time.
double TVelSaveData::SaveTime() const {
  const auto bits = LoadLE<uint64_t>(&header_[kTimeOffset]);
  return std::bit_cast<double>(bits);
}

std::string TVelSaveData::Text(size_t index) const {
  // Indices run from 1 to kTextCount; any other index gives an empty string.
  if (index < 1 || index > kTextCount) return {};
  return GetShortString(header_.data() + kTextOffset + (index - 1) * kShortStringSize);
}

std::string TVelSaveData::Preview() const { return GetShortString(header_.data() + kPreviewOffset); }

} // namespace vel
