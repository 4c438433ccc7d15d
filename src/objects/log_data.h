#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vel {

class TStream;

// One page of story text kept for the backlog: who spoke, what was shown and
// the voice that went with it.
struct TLogEntry {
  std::string Name;
  std::string Text;
  std::string Voice;
  int32_t VoiceSkipSilence = 0;  // silence-skip threshold of the voice
  int32_t VoiceSeek = 0;         // ms
  int32_t VoiceVolume = 255;     // 0 .. 255; 255 in an emptied slot
  int32_t VoiceAGCLevel = 0;     // automatic gain level
};

// The backlog store: a ring of the last 256 pages, saved with the game.
class TVelLogData {
public:
  static constexpr int kEntryCount = 256;

  // Stores a page at the write position, overwriting the oldest once the ring
  // is full; nothing for an empty text. Trailing line-break tags ("[n...]")
  // are cut from the text.
  void Add(std::string_view text, std::string_view name, int32_t gainLevel, int32_t volume, int32_t skipSilence,
           int32_t seek, std::string_view voice);
  void Clear();

  int Count() const { return count_; }
  int Position() const { return position_; }
  // Entry n counted back from the newest (0); for n outside 0 .. Count - 1 an
  // entry of empty texts and zero numbers.
  const TLogEntry& Entry(int n) const;
  const std::string& GetName(int n) const { return Entry(n).Name; }
  const std::string& GetText(int n) const { return Entry(n).Text; }
  const std::string& GetVoice(int n) const { return Entry(n).Voice; }
  int32_t GetVoiceSeek(int n) const { return Entry(n).VoiceSeek; }
  int32_t GetVoiceSkipSilence(int n) const { return Entry(n).VoiceSkipSilence; }
  int32_t GetVoiceVolume(int n) const { return Entry(n).VoiceVolume; }
  int32_t GetVoiceAGCLevel(int n) const { return Entry(n).VoiceAGCLevel; }
  // The entry's text without markup: only the text of "lim" (its first n
  // characters), "pc", "pr" and the base text of "rb" tags is kept.
  std::string GetPlainText(int n) const;

  // int32 count, int32 position, then every slot: name, text and voice as
  // stream strings and the four numbers as int32. A refused write throws
  // EStreamError.
  void SaveToStream(TStream& stream) const;
  // Reads what SaveToStream wrote; false, with nothing changed, at a short
  // read or a count or position out of range.
  bool LoadFromStream(TStream& stream);

private:
  std::array<TLogEntry, kEntryCount> entries_;
  int count_ = 0;     // 0 .. 256
  int position_ = 0;  // 0 .. 255, the next slot written
};

// The text with every markup tag removed except the text that "lim", "pc",
// "pr" and "rb" tags show.
std::string PlainLogText(std::string_view text);

// The speaker voice group of a name: the first actor list of the settings
// holding the name (any case) or "*"; 31 when none does.
int GetSpeakerVoiceIndex(std::string_view name);

} // namespace vel
