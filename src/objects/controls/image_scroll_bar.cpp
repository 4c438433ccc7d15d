/*
 * Implements a scroll bar made of two image objects. The bar image sits at the position, and the
 * thumb sits at the current value along a track measured from the images' sizes. Clicks and drags
 * on the bar go through PointToValue, which maps a pixel offset along the track back to a value;
 * when that value differs, TakeValue stores it, sets the changed flag, lays out again and fires
 * OnChange. Update lays out each frame and ages the changed flag. Saving writes a fixed-size state
 * record, then the thumb's and the bar's image records, and loading reads them back in the same
 * order.
 */
#include "objects/controls/image_scroll_bar.h"

#include "base/saturate.h"
#include "base/stream.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace vel {

namespace {

// One length byte plus MaxNameLength bytes of text, 128 bytes in all.
constexpr size_t NameField = TImageScrollBar::MaxNameLength + 1;

// n / d for n >= 0 and d > 0, rounded to the nearest integer, halves to even.
int64_t DivideRoundHalfEven(int64_t n, int64_t d) {
  const int64_t q = n / d;
  const int64_t twice = (n % d) * 2;
  // twice compares the remainder with half of d without fractions: for 7/2, q is 3 and twice
  // equals d with q odd, giving 4; for 5/2, q is 2 and even, so it stays 2; for 5/4, twice is 2,
  // below d, giving 1.
  if (twice > d || (twice == d && (q & 1) != 0)) return q + 1;
  return q;
}

// A name field: one length byte and 127 bytes.
void WriteName(TStream& stream, const std::string& name) {
  // The array starts zero-filled, so the bytes after a short name are written as zeros.
  std::array<uint8_t, NameField> field{};
  // Longer names are cut to 127 bytes, so the length byte never exceeds 127.
  const size_t length = std::min(name.size(), NameField - 1);
  field[0] = uint8_t(length);
  std::memcpy(field.data() + 1, name.data(), length);
  stream.WriteBuffer(field.data(), field.size());
}

bool ReadName(TStream& stream, std::string& name) {
  std::array<uint8_t, NameField> field{};
  // The full 128 bytes are consumed whatever the length, which keeps every later field at a fixed
  // offset.
  stream.ReadBuffer(field.data(), field.size());
  // WriteName never writes a length above 127, so such a byte marks the record as bad.
  if (field[0] > NameField - 1) return false;
  name.assign(reinterpret_cast<const char*>(field.data()) + 1, field[0]);
  return true;
}

} // namespace

// Both image members are built from the same owner before the body runs, so Reset can reset them
// along with the scroll bar's own fields.
TImageScrollBar::TImageScrollBar(TImageOwner owner) : thumb_(owner), bar_(owner) { Reset(); }

// Touches only the scroll bar's fields. LoadFromStream uses it without Reset because the images
// then load their own records.
void TImageScrollBar::ClearState() {
  x_ = y_ = z_ = 0;
  // A track of one pixel until the images are measured: never an empty one.
  start_ = 0;
  end_ = 1;
  barWidth_ = barHeight_ = thumbWidth_ = thumbHeight_ = 0;
  orientation_ = Horizontal;
  thumbFile_.clear();
  barFile_.clear();
  value_ = 0;
  // A maximum of 100 keeps the division in Layout defined before any SetMax call.
  max_ = 100;
  eventMask_ = secondMask_ = 255;
  changed_ = previousChanged_ = false;
}

void TImageScrollBar::Reset() {
  ClearState();
  thumb_.Reset();
  bar_.Reset();
}

std::string TImageScrollBar::FileName(int index) const {
  if (index == 0) return thumbFile_;
  if (index == 1) return barFile_;
  return {};
}

bool TImageScrollBar::LoadFiles(std::string_view thumbFile, std::string_view barFile, int32_t orientation) {
  // Resetting first means old file names and the old track never outlive a new load, even one that
  // fails.
  Reset();
  // Any value other than Vertical becomes Horizontal, so orientation_ only ever holds the two
  // known values.
  orientation_ = orientation == Vertical ? Vertical : Horizontal;
  const bool thumbLoaded = thumb_.LoadFile(thumbFile);
  const bool barLoaded = bar_.LoadFile(barFile);
  // Names are cut here, so they pass through WriteName unchanged; they are kept even when the
  // image failed to load.
  thumbFile_ = std::string(thumbFile.substr(0, MaxNameLength));
  barFile_ = std::string(barFile.substr(0, MaxNameLength));
  Measure();
  return thumbLoaded && barLoaded;
}

void TImageScrollBar::Measure() {
  barWidth_ = bar_.GetWidth();
  barHeight_ = bar_.GetHeight();
  thumbWidth_ = thumb_.GetWidth();
  thumbHeight_ = thumb_.GetHeight();
  const int32_t thumbSize = orientation_ == Vertical ? thumbHeight_ : thumbWidth_;
  const int32_t barSize = orientation_ == Vertical ? barHeight_ : barWidth_;
  // Example: a horizontal bar 200 wide with a thumb 20 wide gives a track from 10 to 190. A bar 10
  // wide with the same thumb gives an end of 0, which is raised to 11.
  start_ = thumbSize / 2;
  // The difference is taken in 64 bits and brought back through SaturateToInt32, so a large bar
  // size cannot wrap.
  end_ = SaturateToInt32(int64_t(barSize) - thumbSize / 2);
  // start is at most half the int32 range, so start + 1 does not overflow.
  if (end_ <= start_) end_ = start_ + 1;
}

void TImageScrollBar::SetPosition(int32_t x, int32_t y, int32_t z) {
  x_ = x;
  y_ = y;
  z_ = z;
  Layout();
}

void TImageScrollBar::Layout() {
  bar_.MoveTo(x_, y_, z_, 0);
  // value is within 0 .. max and the span below 2^32: the product fits 64 bits.
  const int64_t along = start_ + int64_t(value_) * (int64_t(end_) - start_) / max_;
  int64_t thumbX = 0, thumbY = 0;
  if (orientation_ == Vertical) {
    thumbX = x_ + (int64_t(barWidth_) - thumbWidth_) / 2;
    thumbY = y_ + along - thumbHeight_ / 2;
  } else {
    thumbX = x_ + along - thumbWidth_ / 2;
    // The thumb is centred across the bar: a 24-high thumb on a 16-high bar sits 4 pixels above
    // it.
    thumbY = y_ + (int64_t(barHeight_) - thumbHeight_) / 2;
  }
  // The thumb's depth is the bar's plus 10, widened first so that a depth near the int32 limit
  // saturates instead of wrapping.
  thumb_.MoveTo(SaturateToInt32(thumbX), SaturateToInt32(thumbY), SaturateToInt32(int64_t(z_) + 10), 0);
}

// Every caller passes a value already within 0 .. max. OnChange runs after Layout, so a handler
// sees the thumb in its new place.
void TImageScrollBar::TakeValue(int32_t value) {
  value_ = value;
  changed_ = true;
  Layout();
  if (OnChange) OnChange();
}

void TImageScrollBar::PointToValue(int32_t code, int32_t x, int32_t y) {
  // Example: with the default mask of 255, any code with a bit among its low eight passes.
  if ((eventMask_ & code) == 0 || !bar_.HitTest(x, y)) return;
  // The point is made relative to the bar's origin, in 64 bits so the subtraction cannot overflow.
  const int64_t point = orientation_ == Vertical ? int64_t(y) - y_ : int64_t(x) - x_;
  const int64_t span = int64_t(end_) - start_;
  // Points before the track give 0 and points past it the maximum; within it
  // the offset times the maximum stays below 2^63.
  const int64_t offset = std::clamp<int64_t>(point - start_, 0, span);
  // Example: with a track of 10 .. 190 and max 100, a click at bar offset 55 gives offset 45 and
  // 45 * 100 / 180 = 25. With max 1 and span 2, offset 1 is an exact half and rounds to the even
  // 0.
  const int32_t value = static_cast<int32_t>(DivideRoundHalfEven(offset * max_, span));
  // An unchanged value sets no flag and fires no callback, so a drag within one value step reports
  // a single change.
  if (value != value_) TakeValue(value);
}

void TImageScrollBar::ChangeValue(int32_t value) {
  value = std::clamp(value, 0, max_);
  if (value != value_) {
    TakeValue(value);
    return;
  }
  // Even with no new value, the thumb is placed again, which matters after a move or a new
  // measurement.
  Layout();
}

// No layout here: the thumb follows at the next Update, which calls Layout.
void TImageScrollBar::SetValue(int32_t value) { value_ = std::clamp(value, 0, max_); }

void TImageScrollBar::SetMax(int32_t max) {
  // A maximum below 1 would break the division in Layout, so such calls are dropped.
  if (max < 1) return;
  max_ = max;
  // The value is already at least 0, so it only needs clamping down to the new maximum.
  value_ = std::min(value_, max_);
  Layout();
}

void TImageScrollBar::MouseButton(int32_t code, int32_t x, int32_t y) { PointToValue(code, x, y); }

void TImageScrollBar::MouseMove(int32_t code, int32_t x, int32_t y) {
  thumb_.MouseMove(code, x, y);
  bar_.MouseMove(code, x, y);
  // The value follows the pointer only while the held-button bit is set. PointToValue still needs
  // a hit on the bar, so a drag that leaves the bar stops changing the value.
  if ((code & HeldButton) != 0) PointToValue(code, x, y);
}

void TImageScrollBar::Update(int32_t code, int32_t elapsedMs) {
  Layout();
  thumb_.Update(code, elapsedMs);
  bar_.Update(code, elapsedMs);
  // Trace: a change made before update N meets previousChanged_ false, so it survives N and
  // previousChanged_ becomes true. At N+1 the two flags match and the change is cleared.
  if (changed_ == previousChanged_) changed_ = false;
  previousChanged_ = changed_;
}

void TImageScrollBar::Draw(TARGB8888CellDraw* target, int32_t pass, int32_t offsetY, int32_t offsetX) {
  // The bar is drawn before the thumb, so the thumb lies on top in every pass.
  bar_.Draw(target, pass, offsetY, offsetX);
  thumb_.Draw(target, pass, offsetY, offsetX);
}

void TImageScrollBar::Show() {
  thumb_.Show();
  bar_.Show();
}

void TImageScrollBar::Hide() {
  thumb_.Hide();
  bar_.Hide();
}

void TImageScrollBar::SetSoundChannel(int32_t channel) {
  thumb_.SetSoundChannel(channel);
  bar_.SetSoundChannel(channel);
}

void TImageScrollBar::SetLipSyncChannel(int32_t channel) {
  thumb_.SetLipSyncChannel(channel);
  bar_.SetLipSyncChannel(channel);
}

void TImageScrollBar::RememberState() {
  thumb_.RememberState();
  bar_.RememberState();
}

void TImageScrollBar::RestoreState() {
  thumb_.RestoreState();
  bar_.RestoreState();
  // The restored images may have other cell sizes, so the track is measured again to match them.
  Measure();
}

std::vector<uint8_t> TImageScrollBar::WriteBlock() const {
  TMemoryStream w;
  for (int32_t v : {x_, y_, z_, start_, end_, barWidth_, barHeight_, thumbWidth_, thumbHeight_, orientation_})
    w.WriteI32(v);
  WriteName(w, thumbFile_);
  WriteName(w, barFile_);
  for (int32_t v : {value_, max_, eventMask_, secondMask_}) w.WriteI32(v);
  w.WriteU8(changed_);
  w.WriteU8(previousChanged_);
  std::vector<uint8_t> block = w.TakeBytes();
  // The resize zero-pads the fields to BlockSize, so every record has the same length and the
  // image records start at a fixed offset.
  block.resize(BlockSize);
  return block;
}

bool TImageScrollBar::ReadBlock(TStream& stream) {
  std::vector<uint8_t> bytes(BlockSize);
  // The whole block is read before any field is parsed, so a short stream fails early. The parse
  // then follows WriteBlock's field order from memory.
  if (stream.Read(bytes.data(), bytes.size()) != bytes.size()) return false;
  TMemoryStream r(std::move(bytes));
  for (int32_t* v : {&x_, &y_, &z_, &start_, &end_, &barWidth_, &barHeight_, &thumbWidth_, &thumbHeight_,
                     &orientation_})
    *v = r.ReadI32();
  if (!ReadName(r, thumbFile_) || !ReadName(r, barFile_)) return false;
  for (int32_t* v : {&value_, &max_, &eventMask_, &secondMask_}) *v = r.ReadI32();
  changed_ = r.ReadU8() != 0;
  previousChanged_ = r.ReadU8() != 0;
  // The track and the maximum divide positions and values: a record that
  // would make either divide by zero, or steer an unknown orientation, is bad.
  if (max_ < 1 || end_ <= start_ || (orientation_ != Horizontal && orientation_ != Vertical)) return false;
  // This runs only after max_ is known to be at least 1, so the clamp range is valid.
  value_ = std::clamp(value_, 0, max_);
  return true;
}

bool TImageScrollBar::SaveToStream(TStream& stream) {
  const std::vector<uint8_t> block = WriteBlock();
  stream.WriteBuffer(block.data(), block.size());
  // Thumb first, then bar: LoadFromStream reads them in this order. If the thumb fails, the bar is
  // not written.
  return thumb_.SaveToStream(stream) && bar_.SaveToStream(stream);
}

bool TImageScrollBar::LoadFromStream(TStream& stream) {
  ClearState();
  if (!ReadBlock(stream)) {
    // ReadBlock may have filled some fields before refusing the record, so the defaults are put
    // back.
    ClearState();
    return false;
  }
  return thumb_.LoadFromStream(stream) && bar_.LoadFromStream(stream);
}

} // namespace vel
