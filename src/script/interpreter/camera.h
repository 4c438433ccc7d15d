#pragma once
#include "script/interpreter/script_services.h"

#include <cstdint>

namespace vel {

// The camera: a scroll offset that moves from one point to another over a
// time with an easing, and shifts every script object below z 1000.
class TCamera final : public TScriptCamera {
public:
  // The saved record: eight int32, the easing byte and reserved zeros.
  static constexpr size_t kRecordSize = 161;

  // Easing types: 0 jumps at the end, 3 eases out, 4 eases in, 6 eases out
  // and shakes; every other type moves linearly.
  void MoveTo(int32_t x, int32_t y, int32_t durationMs);
  void SetMoveType(uint8_t type) { type_ = type; }
  uint8_t MoveType() const { return type_; }
  int32_t X() const { return x_; }
  int32_t Y() const { return y_; }

  void Reset() override;
  // Advances the move and recomputes the position.
  void Update(int32_t elapsedMs) override;
  int32_t OffsetX() const override { return -x_; }
  int32_t OffsetY() const override { return -y_; }

  bool SaveToStream(TStream& stream) override;
  // False, with nothing changed, when the record is cut short.
  bool LoadFromStream(TStream& stream) override;

private:
  int32_t x_ = 0;
  int32_t y_ = 0;
  int32_t fromX_ = 0;
  int32_t fromY_ = 0;
  int32_t toX_ = 0;
  int32_t toY_ = 0;
  int32_t elapsed_ = 0;
  int32_t duration_ = 0;
  uint8_t type_ = 0;
};

// The weight of the target, 0..1024, at progress t (0..1024) for an easing type.
int32_t CameraEaseWeight(uint8_t type, int32_t t);

} // namespace vel
