#include "script/interpreter/camera.h"

#include "base/saturate.h"
#include "base/stream.h"
#include "base/table_math.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vel {

namespace {

constexpr int32_t kFull = 1024;
constexpr size_t kReservedBytes = TCamera::kRecordSize - 8 * 4 - 1;

int32_t Mix(int32_t from, int32_t to, int32_t weight) {
  // 64 bits: far points times the weight overflow 32; C++ division truncates toward zero.
  return SaturateToInt32((int64_t{from} * (kFull - weight) + int64_t{to} * weight) / kFull);
}

// A linear move's position at `elapsed` of `duration` ms (duration >= 1): the
// weight of the target is the time itself, not a step of 1/1024, so a move of
// more than a pixel a frame goes on every frame. Both products are at most
// 2^31 * duration in size together, so 64 bits hold the sum.
int32_t MixByTime(int32_t from, int32_t to, int32_t elapsed, int32_t duration) {
  return SaturateToInt32((int64_t{from} * (duration - elapsed) + int64_t{to} * elapsed) / duration);
}

bool MovesLinearly(uint8_t type) { return type != 0 && type != 3 && type != 4 && type != 6; }

int32_t Curve(int32_t t) { return static_cast<int32_t>(std::nearbyint(std::pow(double(t), 2.4) / 16384.0)); }

} // namespace

int32_t CameraEaseWeight(uint8_t type, int32_t t) {
  t = std::clamp(t, 0, kFull);
  switch (type) {
  case 0: return t >= kFull ? kFull : 0;
  case 3:
  case 6: return kFull - Curve(kFull - t);
  case 4: return Curve(t);
  default: return t;
  }
}

void TCamera::MoveTo(int32_t x, int32_t y, int32_t durationMs) {
  fromX_ = x_;
  fromY_ = y_;
  toX_ = x;
  toY_ = y;
  elapsed_ = 0;
  duration_ = durationMs;
}

void TCamera::Reset() { *this = TCamera{}; }

void TCamera::Update(int32_t elapsedMs) {
  // A loaded record may hold a negative time; the curves are only defined from 0.
  elapsed_ = std::max(SaturateToInt32(int64_t{std::max(elapsed_, 0)} + elapsedMs), 0);
  elapsed_ = std::min(elapsed_, std::max(duration_, 0));
  const int32_t t = duration_ < 1 ? kFull : static_cast<int32_t>(int64_t{elapsed_} * kFull / duration_);
  if (duration_ >= 1 && MovesLinearly(type_)) {
    x_ = MixByTime(fromX_, toX_, elapsed_, duration_);
    y_ = MixByTime(fromY_, toY_, elapsed_, duration_);
  } else {
    const int32_t weight = CameraEaseWeight(type_, t);
    x_ = Mix(fromX_, toX_, weight);
    y_ = Mix(fromY_, toY_, weight);
  }
  if (type_ == 6) {
    // A shake of -20..19 pixels that fades out as the move ends.
    x_ = SaturateToInt32(int64_t{x_} + TableRandom(-40) * (kFull - t) / kFull);
    y_ = SaturateToInt32(int64_t{y_} + TableRandom(-40) * (kFull - t) / kFull);
  }
}

bool TCamera::SaveToStream(TStream& stream) {
  try {
    for (int32_t value : {x_, y_, fromX_, fromY_, toX_, toY_, elapsed_, duration_}) stream.WriteI32(value);
    stream.WriteU8(type_);
    const std::array<uint8_t, kReservedBytes> reserved{};
    stream.WriteBuffer(reserved.data(), reserved.size());
  } catch (const EStreamError&) {
    return false;
  }
  return true;
}

bool TCamera::LoadFromStream(TStream& stream) {
  TCamera loaded;
  for (int32_t* value : {&loaded.x_, &loaded.y_, &loaded.fromX_, &loaded.fromY_, &loaded.toX_, &loaded.toY_,
                         &loaded.elapsed_, &loaded.duration_}) {
    if (!stream.TryReadI32(*value)) return false;
  }
  std::array<uint8_t, kReservedBytes> reserved;
  if (!stream.TryReadU8(loaded.type_) || stream.Read(reserved.data(), reserved.size()) != reserved.size()) return false;
  loaded.elapsed_ = std::max(loaded.elapsed_, 0);
  *this = loaded;
  return true;
}

} // namespace vel
