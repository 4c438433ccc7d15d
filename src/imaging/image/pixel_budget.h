#pragma once
#include "base/budget.h"

#include <cstdint>

namespace vel {

// One reservation against the pixel budget, given back when destroyed. Every
// pixel store (loaded pictures, the layers of animations, cached pictures,
// movie frames, screens and work pictures) holds one for its bytes. A copy
// reserves its own bytes. Thread-safe.
class TPixelTicket {
public:
  TPixelTicket() = default;
  // Throws EImageError when the budget cannot give the bytes.
  explicit TPixelTicket(int64_t bytes);
  TPixelTicket(const TPixelTicket& other);
  TPixelTicket(TPixelTicket&& other) noexcept = default;
  TPixelTicket& operator=(const TPixelTicket& other);
  TPixelTicket& operator=(TPixelTicket&& other) noexcept = default;

  int64_t Bytes() const { return ticket_.Bytes(); }
  // Holds `bytes` in place of what it held; false, keeping what it held, when
  // the budget cannot give them.
  bool Reset(int64_t bytes) noexcept { return ticket_.Reset(bytes); }

private:
  TBudgetTicket ticket_{TBudgetKind::Pixels};
};

} // namespace vel
