// The message window's save record: the image record, a fixed block of the
// window's settings and state, then the pending text and the log copy. A
// record is read whole and checked before any of it is applied.
#include "base/stream.h"
#include "base/stream_string.h"
#include "objects/messages/message_lib.h"

#include <array>
#include <cstring>

namespace vel {

namespace {

// Each name field is 128 bytes. Copies are at most 127 bytes, so the last byte always stays zero.
constexpr size_t kNameField = TMessageLib::MaxVoiceNameLength + 1;

void WriteName(TMemoryStream& out, const std::string& s) {
  std::array<char, kNameField> field{};
  std::memcpy(field.data(), s.data(), std::min(s.size(), kNameField - 1));
  out.WriteBuffer(field.data(), field.size());
}

std::string ReadName(TMemoryStream& in) {
  std::array<char, kNameField> field{};
  in.ReadBuffer(field.data(), field.size());
  // Reads up to the first zero byte, or 127 bytes when there is none.
  return std::string(field.data(), strnlen(field.data(), kNameField - 1));
}

} // namespace

// The whole block is read into this struct and checked before ApplySaved changes anything in the
// window.
struct TMessageLib::TSavedMessage {
  int32_t state = kTyping;
  bool pageStop = true, noWait = false, openOnText = false, autoWait = false;
  bool followSpeed = false, autoScroll = false, vertical = false;
  TLayoutRect area;
  int32_t lineStart = 0, defaultSpeed = 50, tagMask = 0;
  TPageStyle style{};
  std::string speaker, voice, windowText;
  int32_t voiceVolume = 255, voiceSeek = 0, voiceSkipSilence = 0, voiceAGCLevel = 0;
  int32_t fadeProgress = 0, fadeSpeed = 0, fadeConfigured = 0;
  int32_t readPosition = 0;
  std::string pending, logCopy;
};

std::vector<uint8_t> TMessageLib::WriteMessageBlock() const {
  const TMessageLayoutValues& v = layout_.Values();
  TMemoryStream out;
  // The write order must match ReadMessageBlock field for field. The state takes one byte.
  out.WriteU8(uint8_t(v.state));
  for (bool flag : {v.pageStop, v.noWait, openOnText_, v.autoWait, v.followConfiguredSpeed, v.autoScroll, v.vertical})
    out.WriteU8(flag);
  for (int32_t value : {v.area.left, v.area.top, v.area.right, v.area.bottom, v.lineStart, v.defaultSpeed, v.tagMask})
    out.WriteI32(value);
  for (int32_t value : pageStyle_) out.WriteI32(value);
  WriteName(out, speaker_);
  WriteName(out, voiceFile_);
  WriteName(out, windowText_);
  // The read position is capped at INT32_MAX to fit in its field.
  for (int32_t value : {voiceVolume_, voiceSeek_, voiceSkipSilence_, voiceAGCLevel_, fadeProgress_, fadeSpeed_,
                        fadeConfigured_, int32_t(std::min<size_t>(v.pendingRead, INT32_MAX))})
    out.WriteI32(value);
  std::vector<uint8_t> block = out.TakeBytes();
  // 540 bytes are written: 1 + 7 flags + 7 * 4 + 22 * 4 + 3 * 128 + 8 * 4. The resize pads the
  // rest of the 668 bytes with zeros.
  block.resize(MessageBlockSize);
  return block;
}

bool TMessageLib::SaveToStream(TStream& stream) {
  if (!TImageLib::SaveToStream(stream)) return false;
  const std::vector<uint8_t> block = WriteMessageBlock();
  stream.WriteBuffer(block.data(), block.size());
  // The pending text and the log copy come after the fixed block, as stream strings.
  WriteStreamString(&stream, layout_.Values().pending);
  WriteStreamString(&stream, layout_.Values().logCopy);
  return true;
}

bool TMessageLib::ReadMessageBlock(TStream& stream, TSavedMessage& saved) {
  std::vector<uint8_t> bytes(MessageBlockSize);
  // A short read fails before any field is parsed.
  if (stream.Read(bytes.data(), bytes.size()) != bytes.size()) return false;
  TMemoryStream in(std::move(bytes));
  saved.state = in.ReadU8();
  for (bool* flag : {&saved.pageStop, &saved.noWait, &saved.openOnText, &saved.autoWait, &saved.followSpeed,
                     &saved.autoScroll, &saved.vertical})
    *flag = in.ReadU8() != 0;
  for (int32_t* value : {&saved.area.left, &saved.area.top, &saved.area.right, &saved.area.bottom, &saved.lineStart,
                         &saved.defaultSpeed, &saved.tagMask})
    *value = in.ReadI32();
  for (int32_t& value : saved.style) value = in.ReadI32();
  saved.speaker = ReadName(in);
  saved.voice = ReadName(in);
  saved.windowText = ReadName(in);
  for (int32_t* value : {&saved.voiceVolume, &saved.voiceSeek, &saved.voiceSkipSilence, &saved.voiceAGCLevel,
                         &saved.fadeProgress, &saved.fadeSpeed, &saved.fadeConfigured, &saved.readPosition})
    *value = in.ReadI32();

  const auto inArea = [](int32_t v) { return v >= -MaxAreaCoordinate && v <= MaxAreaCoordinate; };
  const TLayoutRect& a = saved.area;
  // Each check rejects a value that the setters could never produce: the state range, area
  // coordinates beyond the SetTextRect bounds, a fade speed that is not plus or minus the
  // configured speed, and a font slot outside 0..7.
  if (saved.state < kTypingIdle || saved.state > kTypingPageWait) return false;
  if (!inArea(a.left) || !inArea(a.top) || !inArea(a.right) || !inArea(a.bottom)) return false;
  if (saved.voiceVolume < 0 || saved.voiceVolume > 255 || saved.readPosition < 0) return false;
  if (saved.fadeProgress < 0 || saved.fadeProgress > FadeFull) return false;
  if (saved.fadeConfigured < 1 || saved.fadeConfigured > 1024000) return false;
  if (saved.fadeSpeed != saved.fadeConfigured && saved.fadeSpeed != -saved.fadeConfigured) return false;
  if (StyleFont(saved.style) < 0 || StyleFont(saved.style) > 7) return false;
  // The two strings are read last. A failure in either one fails the whole read.
  return ReadStreamString(&stream, saved.pending) && ReadStreamString(&stream, saved.logCopy);
}

void TMessageLib::ApplySaved(TSavedMessage& saved) {
  TMessageLayoutValues& v = layout_.Values();
  v.pageStop = saved.pageStop;
  v.noWait = saved.noWait;
  openOnText_ = saved.openOnText;
  v.autoWait = saved.autoWait;
  v.followConfiguredSpeed = saved.followSpeed;
  v.autoScroll = saved.autoScroll;
  v.vertical = saved.vertical;
  v.lineStart = saved.lineStart;
  v.defaultSpeed = saved.defaultSpeed;
  v.tagMask = saved.tagMask & 0xFFFFFF;
  // The area is set before the page is rebuilt, because SetTextRect clears the page and resizes
  // the surface.
  layout_.SetTextRect(saved.area);
  speaker_ = std::move(saved.speaker);
  voiceFile_ = std::move(saved.voice);
  windowText_ = std::move(saved.windowText);
  voiceVolume_ = saved.voiceVolume;
  voiceSeek_ = saved.voiceSeek;
  voiceSkipSilence_ = saved.voiceSkipSilence;
  voiceAGCLevel_ = saved.voiceAGCLevel;
  // The page is laid out again from the style it began with, without
  // waits, up to the saved read position (held to the text's length).
  PutPageStyle(saved.style);
  layout_.RestorePage(std::move(saved.pending), size_t(saved.readPosition));
  // The log copy is set after RestorePage, so it holds exactly the saved text.
  v.logCopy = std::move(saved.logCopy);
  fadeProgress_ = saved.fadeProgress;
  fadeSpeed_ = saved.fadeSpeed;
  fadeConfigured_ = saved.fadeConfigured;
  // The state comes last: RestorePage leaves the typing state for its caller to set.
  v.state = saved.state;
}

bool TMessageLib::LoadFromStream(TStream& stream) {
  // The flag stays set through the failure Reset as well, so its Clear leaves the playing voice
  // alone.
  loading_ = true;
  layout_.Values().pending.clear();
  layout_.Values().logCopy.clear();
  TSavedMessage saved;
  const bool read = TImageLib::LoadFromStream(stream) && ReadMessageBlock(stream, saved);
  if (read) {
    ApplySaved(saved);
  } else {
    // What the image part applied before the failure goes too.
    Reset();
  }
  loading_ = false;
  return read;
}

} // namespace vel
