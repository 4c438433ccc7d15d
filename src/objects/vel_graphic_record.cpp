// The graphic's part of the game state: its state block, the effect image's
// record, then the captured picture and the screen as JPEG entries.
#include "objects/vel_graphic.h"

#include "base/little_endian.h"
#include "base/stream.h"
#include "base/stream_string.h"
#include "imaging/image/image_codecs.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <utility>

namespace vel {

namespace {

// Entry names written before each picture's JPEG bytes; ReadPicture does not check the name, so
// the entries are told apart only by their order and the presence flags.
constexpr std::string_view kCaptureName = "Capture.jpg";
constexpr std::string_view kBufferName = "Buffer.jpg";

// The layout of the state block: what is not listed stays zero.
constexpr size_t kAtBackColour = 0;
constexpr size_t kAtAfterImage = 4;
constexpr size_t kAtRedraw = 5;
// The name field is a length byte at 6 plus 127 bytes at 7..133, which is why the type byte sits
// at 134.
constexpr size_t kAtFileName = 6; // length byte and 127 bytes
constexpr size_t kAtType = 134;
// From here, 4-byte little-endian fields at 135, 139, 143 and 147 sit between the single bytes at
// 151 and 156..159.
constexpr size_t kAtElapsed = 135;
constexpr size_t kAtDuration = 139;
constexpr size_t kAtTargetColour = 143;
constexpr size_t kAtPreviousColour = 147;
constexpr size_t kAtSubMode = 151;
constexpr size_t kAtPriority = 152;
constexpr size_t kAtLipSyncChannel = 156;
constexpr size_t kAtSoundChannel = 157;
// The two presence flags tell LoadFromStream which picture entries follow the effect record.
constexpr size_t kAtCapturePresent = 158;
constexpr size_t kAtBufferPresent = 159;

// Transition types a block may hold are 0 to 5, 8 and 9; any other byte, such as 6 or 7, reads
// back as 0.
bool KnownType(uint8_t type) { return type <= 5 || type == 8 || type == 9; }

} // namespace

// The block starts zeroed, so unlisted bytes and the unused tail of the name stay zero.
std::vector<uint8_t> TVelGraphic::WriteState() const {
  std::vector<uint8_t> bytes(kStateSize, 0);
  StoreLE<uint32_t>(&bytes[kAtBackColour], state_.backColour);
  bytes[kAtAfterImage] = state_.afterImage ? 1 : 0;
  bytes[kAtRedraw] = state_.redraw ? 1 : 0;
  // A longer name is cut to kMaxFileName bytes so it stays inside the name field.
  const size_t nameLength = std::min(state_.fileName.size(), kMaxFileName);
  bytes[kAtFileName] = uint8_t(nameLength);
  std::memcpy(bytes.data() + kAtFileName + 1, state_.fileName.data(), nameLength);
  bytes[kAtType] = state_.type;
  // Signed fields are stored as their 32-bit pattern, and ReadState casts them back.
  StoreLE<uint32_t>(&bytes[kAtElapsed], uint32_t(state_.elapsed));
  StoreLE<uint32_t>(&bytes[kAtDuration], uint32_t(state_.duration));
  StoreLE<uint32_t>(&bytes[kAtTargetColour], state_.targetColour);
  StoreLE<uint32_t>(&bytes[kAtPreviousColour], state_.previousColour);
  bytes[kAtSubMode] = state_.subMode;
  StoreLE<uint32_t>(&bytes[kAtPriority], uint32_t(state_.priority));
  bytes[kAtLipSyncChannel] = state_.lipSyncChannel;
  bytes[kAtSoundChannel] = state_.soundChannel;
  bytes[kAtCapturePresent] = state_.capturePresent ? 1 : 0;
  bytes[kAtBufferPresent] = state_.bufferPresent ? 1 : 0;
  return bytes;
}

// Reads kStateSize bytes that the caller has filled and always returns true; bad values are held
// in range, not rejected.
bool TVelGraphic::ReadState(const uint8_t* bytes, TState& state) {
  // The stored back colour is made opaque by ORing in kOpaqueBlack.
  state.backColour = LoadLE<uint32_t>(&bytes[kAtBackColour]) | kOpaqueBlack;
  state.afterImage = bytes[kAtAfterImage] != 0;
  state.redraw = bytes[kAtRedraw] != 0;
  // A length byte above kMaxFileName is held to it, so the read never leaves the name field.
  const size_t nameLength = std::min<size_t>(bytes[kAtFileName], kMaxFileName);
  state.fileName.assign(reinterpret_cast<const char*>(bytes + kAtFileName + 1), nameLength);
  // Values a save or a script could not have made are held to what the
  // transitions know.
  state.type = KnownType(bytes[kAtType]) ? bytes[kAtType] : 0;
  // Duration is read first because elapsed is clamped to it: a duration of -5 becomes 0, and an
  // elapsed of 900 against a duration of 500 becomes 500.
  state.duration = std::max(int32_t(LoadLE<uint32_t>(&bytes[kAtDuration])), 0);
  state.elapsed = std::clamp(int32_t(LoadLE<uint32_t>(&bytes[kAtElapsed])), 0, state.duration);
  state.targetColour = LoadLE<uint32_t>(&bytes[kAtTargetColour]);
  state.previousColour = LoadLE<uint32_t>(&bytes[kAtPreviousColour]);
  state.subMode = std::min<uint8_t>(bytes[kAtSubMode], kMaxSubMode);
  state.priority = int32_t(LoadLE<uint32_t>(&bytes[kAtPriority]));
  state.lipSyncChannel = bytes[kAtLipSyncChannel];
  state.soundChannel = bytes[kAtSoundChannel];
  state.capturePresent = bytes[kAtCapturePresent] != 0;
  state.bufferPresent = bytes[kAtBufferPresent] != 0;
  return true;
}

// Pictures are saved for every type but None and ColorFade; SaveToStream and SettleCapture both
// check this.
bool TVelGraphic::PicturesSaved() const {
  return Type() != TransitionType::None && Type() != TransitionType::ColorFade;
}

// Returns false when the picture has no pixel store or the encoder throws, and `saved` is then
// left unchanged.
bool TVelGraphic::EncodePicture(const TARGB8888& picture, TSavedPicture& saved) {
  const TPixelStore* store = picture.Store();
  if (!store) return false;
  // A picture unchanged since it was read keeps its bytes, so a save of a
  // loaded game writes what it read.
  bool same = !saved.jpeg.empty() && saved.pixels.size() == store->pixels.size();
  for (size_t i = 0; same && i < saved.pixels.size(); ++i) {
    same = ((saved.pixels[i] ^ store->pixels[i]) & 0x00FFFFFF) == 0;
  }
  if (same) return true;
  TMemoryStream jpeg;
  try {
    EncodeJpegStream(*store, jpeg, kJpegQuality);
  } catch (const std::exception&) {
    return false;
  }
  // pixels and ticket are cleared because they held the decode of the old bytes; with pixels
  // empty, the next call encodes again unless they are refilled.
  saved.jpeg = jpeg.Bytes();
  saved.pixels = {};
  saved.ticket = {};
  return true;
}

// Encodes before writing anything, then writes the name, a 32-bit size and the bytes, which is the
// order ReadPicture reads.
bool TVelGraphic::WritePicture(TStream& stream, std::string_view name, const TARGB8888& picture,
                               TSavedPicture& saved) {
  if (!EncodePicture(picture, saved)) return false;
  WriteStreamString(&stream, name);
  stream.WriteI32(int32_t(saved.jpeg.size()));
  stream.WriteBuffer(saved.jpeg.data(), saved.jpeg.size());
  return true;
}

// Makes the running capture look as it will after a save and load: it encodes, decodes the JPEG,
// and writes the decoded colours into the capture. Returns a function that restores the capture
// and its entry, or an empty function when pictures are not saved or a step fails, and every
// failure comes before anything is changed.
std::function<void()> TVelGraphic::SettleCapture() {
  if (!PicturesSaved()) return {};
  // What the picture and its entry were, reserved before anything changes.
  auto before = std::make_shared<std::pair<TPixelStore, TSavedPicture>>(*captured_.Store(), savedCapture_);
  TSavedPicture settled = savedCapture_;
  if (!EncodePicture(captured_, settled)) return {};
  TPixelStore& target = *captured_.Store();
  // Pixels are empty only after a fresh encode; an unchanged picture already holds its decode,
  // which is reused.
  if (settled.pixels.empty()) {
    std::unique_ptr<TPixelStore> decoded;
    try {
      TMemoryStream bytes(settled.jpeg);
      decoded = DecodeJpgStream(bytes);
    } catch (const std::exception&) {
      return {};
    }
    // A decode with another pixel count cannot map one pixel to one pixel, so the capture stays as
    // it was.
    if (!decoded || decoded->pixels.size() != target.pixels.size()) return {};
    settled.pixels = std::move(decoded->pixels);
    settled.ticket = std::move(decoded->ticket);
  }
  savedCapture_ = std::move(settled);
  // As a load places it: opaque, but for the rule that a wipe keeps in the alpha.
  const bool rule = Type() == TransitionType::RuleIn || Type() == TransitionType::RuleOut;
  for (size_t i = 0; i < target.pixels.size(); ++i) {
    // Only the low 24 bits come from the decode; the top byte is the pixel's own alpha for a rule,
    // and otherwise kOpaqueBlack's.
    const uint32_t alpha = rule ? target.pixels[i] & 0xFF000000 : kOpaqueBlack;
    target.pixels[i] = alpha | (savedCapture_.pixels[i] & 0x00FFFFFF);
  }
  // UpdateHasAlpha recomputes the alpha flag after the rewrite; the restore below repeats it but
  // does not call TouchId.
  captured_.UpdateHasAlpha();
  captured_.TouchId();
  // The restore captures `this`, so it must not run after the graphic is gone.
  return [this, before] {
    CopyPixels(before->first, captured_);
    captured_.UpdateHasAlpha();
    savedCapture_ = before->second;
  };
}

// Snapshots the screen, capture and spare pixels with both saved entries when called, and returns
// a function that writes all five back.
std::function<void()> TVelGraphic::KeepPictures() {
  struct TKept {
    TPixelStore screen, captured, spare;
    TSavedPicture savedCapture, savedBuffer;
  };
  auto kept = std::make_shared<TKept>(TKept{*screen_.Store(), *captured_.Store(), *spare_.Store(), savedCapture_,
                                            savedBuffer_});
  return [this, kept] {
    CopyPixels(kept->screen, screen_);
    CopyPixels(kept->captured, captured_);
    CopyPixels(kept->spare, spare_);
    captured_.UpdateHasAlpha();
    savedCapture_ = kept->savedCapture;
    savedBuffer_ = kept->savedBuffer;
  };
}

// Writes the state block, the effect image's record, then the picture entries. The pictures are
// encoded first into a memory stream because the block, written ahead of them, carries the
// presence flags that encoding decides.
bool TVelGraphic::SaveToStream(TStream& stream) {
  // Both flags are cleared first, so a type that saves no pictures writes them as false.
  state_.capturePresent = false;
  state_.bufferPresent = false;
  TMemoryStream pictures;
  try {
    if (PicturesSaved()) {
      // A failed picture encode returns before anything reaches `stream`.
      if (!WritePicture(pictures, kCaptureName, captured_, savedCapture_)) return false;
      state_.capturePresent = true;
      if (!WritePicture(pictures, kBufferName, screen_, savedBuffer_)) return false;
      state_.bufferPresent = true;
    }
    const std::vector<uint8_t> block = WriteState();
    stream.WriteBuffer(block.data(), block.size());
    // A failing effect record returns false with the block already in `stream`.
    if (!effect_->SaveToStream(stream)) return false;
    if (pictures.Size() > 0) stream.WriteBuffer(pictures.Bytes().data(), pictures.Bytes().size());
  } catch (const std::exception&) {
    return false;
  }
  return true;
}

namespace {

// Reads one picture entry: its name, its size and its JPEG bytes.
bool ReadPicture(TStream& stream, std::vector<uint8_t>& jpeg, std::unique_ptr<TPixelStore>& pixels) {
  std::string name;
  int32_t size = 0;
  if (!ReadStreamString(&stream, name) || !stream.TryReadI32(size)) return false;
  // A negative size, or one beyond the bytes left, is refused before resizing, so a damaged size
  // cannot ask for a huge buffer.
  if (size < 0 || size > stream.Remaining()) return false;
  jpeg.resize(size_t(size));
  if (stream.Read(jpeg.data(), jpeg.size()) != jpeg.size()) return false;
  TMemoryStream bytes(jpeg);
  // Decoding here makes a broken JPEG fail the load while nothing has yet changed.
  pixels = DecodeJpgStream(bytes);
  return pixels != nullptr;
}

} // namespace

// Reads in the order SaveToStream writes (block, effect record, capture, buffer) into locals, and
// returns false on any short or bad read.
bool TVelGraphic::LoadFromStream(TStream& stream) {
  std::vector<uint8_t> block(kStateSize);
  if (stream.Read(block.data(), block.size()) != block.size()) return false;
  TState state;
  // The result is ignored because ReadState always returns true.
  ReadState(block.data(), state);
  // A new TImageLib takes the record, so the current effect stays in place if the load fails.
  auto effect = std::make_unique<TImageLib>(owner_);
  effect->Reset();
  if (!effect->LoadFromStream(stream)) return false;
  std::vector<uint8_t> captureJpeg, bufferJpeg;
  std::unique_ptr<TPixelStore> capture, buffer;
  if (state.capturePresent && !ReadPicture(stream, captureJpeg, capture)) return false;
  if (state.bufferPresent && !ReadPicture(stream, bufferJpeg, buffer)) return false;

  // Everything read: only now does the screen change.
  Reset();
  state_ = state;
  effect_ = std::move(effect);
  // Copies a decoded picture into its target; the JPEG and its decode are kept only when the sizes
  // match, so the next save can skip encoding through EncodePicture's comparison.
  const auto place = [](const std::unique_ptr<TPixelStore>& picture, std::vector<uint8_t>& jpeg, TARGB8888& target,
                        TSavedPicture& saved) {
    if (!picture) return;
    // A picture of another size is drawn from the top left, clipped.
    CopyPixels(*picture, target);
    // With another size, `saved` is left untouched, so its JPEG is not paired with a target it
    // does not match.
    if (picture->width == target.GetWidth() && picture->height == target.GetHeight()) {
      saved.jpeg = std::move(jpeg);
      saved.pixels = std::move(picture->pixels);
      saved.ticket = std::move(picture->ticket);
    }
  };
  place(capture, captureJpeg, captured_, savedCapture_);
  place(buffer, bufferJpeg, screen_, savedBuffer_);
  // These run after state_ and the pictures are in place, since they depend on the type and, for
  // Effect, on the capture.
  if (Type() == TransitionType::RuleIn || Type() == TransitionType::RuleOut) LoadRule();
  if (Type() == TransitionType::Effect) GiveEffectTheCapture();
  captured_.UpdateHasAlpha();
  // The spare picture starts as a copy of the loaded screen.
  CopyPixels(screen_, spare_);
  drawList_.InvalidateAll();
  return true;
}

} // namespace vel
