#pragma once
#include "base/stream.h"
#include "script/saves/thumbnail_bitmap.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vel {

// The 32-character text whose scrambled form ties a save file and the system
// data file to the game's key parameter.
inline constexpr std::string_view kSaveCheckText = "k3vq7m2xp9rt4wn8bz6hd1sy5jc0fgla";

// Writes kSaveCheckText scrambled with `key` into the 32 bytes at `block`.
void WriteCheckBlock(uint8_t* block, int32_t key);
// True when the 32 bytes at `block`, unscrambled with `key`, are kSaveCheckText.
bool CheckBlockMatches(const uint8_t* block, int32_t key);

// A point in time as days since 30 December 1899, the fraction being the time
// of day (local time), as stored in a save header.
struct TSaveTime {
  int Year = 1899, Month = 12, Day = 30, Hour = 0, Minute = 0, Second = 0;
};
double EncodeSaveTime(const TSaveTime& time);
TSaveTime DecodeSaveTime(double days);
// The local time now; with a fixed start, that start plus the engine clock's
// milliseconds, so that headless replays date their saves alike.
double SaveTimeNow();
// Sets or (with nothing) clears the fixed start of SaveTimeNow.
void SetSaveTimeStart(std::optional<TSaveTime> start);

// One save file: a 1024-byte header that the save and load screens read on its
// own, an optional thumbnail, and the game state, optionally compressed and
// scrambled. The whole file is a checksummed stream; a scrambled check block
// in the header ties it to the key parameter.
class TVelSaveData {
public:
  static constexpr size_t kHeaderSize = 1024;
  static constexpr size_t kTextCount = 4;
  static constexpr int kPreviewCharacters = 30;

  explicit TVelSaveData(int32_t keyParameter) : keyParameter_(keyParameter) {}

  // Zeroes the header and drops the thumbnail and the data.
  void Clear();
  // A fresh header: the magic, both flags off, the save time now, the four
  // texts and the first 30 characters of `previewSource`, each cut to 127
  // bytes on a character boundary.
  void SetHeader(std::string_view text1, std::string_view text2, std::string_view text3, std::string_view text4,
                 std::string_view previewSource);
  // Keeps a copy; an empty picture leaves the save without a thumbnail.
  void SetThumbnail(const TThumbnailBitmap& bitmap);
  // Keeps a copy of all of `stream`; its position is kept.
  void SetData(TStream& stream);

  // The largest game state a save can take back: compressed, what the
  // expander gives; else what is left of the largest save file the reader
  // takes once the header and the largest thumbnail are in it.
  static int64_t MaxDataSize(bool compress);
  // Writes the file as a checksummed stream; false when there is no data, no
  // target, or data larger than MaxDataSize (such a save could never be
  // loaded). Sets the two flags and the check block in the header.
  bool SaveToStream(TStream* stream, bool scramble, bool compress);
  // Builds the file in memory and replaces the file (a Windows-style path
  // relative to the game folder) through a temporary file, so a failed write
  // is reported and leaves the old file whole.
  bool SaveToFile(std::string_view fileName, bool scramble, bool compress);
  // Reads a file written by SaveToStream. The thumbnail and the data are kept
  // only when asked for. False for a bad checksum, another magic, another key
  // parameter, or any size that disagrees with the data; the object is then
  // left clear.
  bool LoadFromStream(TStream& stream, bool wantThumbnail, bool wantData);
  // Reads only the header (and the thumbnail when asked for) from the front of
  // a file written by SaveToStream, whatever follows them: the sizes are
  // checked against the size the file announces and holds, the checksum,
  // which covers the whole file, is not. False as LoadFromStream is false.
  bool LoadFront(TStream& stream, bool wantThumbnail);
  // Without the data only the front of the file is read (LoadFront); with
  // it, the whole file, which must not be larger than a save can be.
  bool LoadFromFile(std::string_view fileName, bool wantThumbnail, bool wantData);

  const std::array<uint8_t, kHeaderSize>& Header() const { return header_; }
  bool Scrambled() const;
  bool Compressed() const;
  double SaveTime() const;
  // Text 1 .. 4 of the header.
  std::string Text(size_t index) const;
  std::string Preview() const;

  const TThumbnailBitmap* Thumbnail() const { return thumbnail_.get(); }
  // The game state at position 0 after a load with data, else nothing.
  TMemoryStream* Data() { return data_.get(); }

private:
  // Reads the payload from the stream's position up to `end`.
  bool Load(TStream& payload, int64_t end, bool wantThumbnail, bool wantData);

  std::array<uint8_t, kHeaderSize> header_{};
  std::unique_ptr<TThumbnailBitmap> thumbnail_;
  std::unique_ptr<TMemoryStream> data_;
  int32_t keyParameter_;
};

} // namespace vel
