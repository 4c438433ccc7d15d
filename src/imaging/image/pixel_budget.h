#pragma once
#include <cstdint>
#include <functional>

namespace vel {

// The bytes that the pixels of all pictures held at once may take: every
// pixel store (loaded pictures, the layers of animations, cached pictures,
// screens and work pictures) reserves its bytes here before allocating them.
// 2 GiB: a 1920 x 1080 picture takes 7.9 MiB, so a scene of a hundred such
// layers with its caches and screens stays under 1 GiB, and the largest
// picture a decoder accepts (2^28 pixels, 1 GiB) still fits beside it.
constexpr int64_t kPixelBudgetBytes = int64_t(2) << 30;

// One reservation against the pixel budget, given back when destroyed. A copy
// reserves its own bytes. Thread-safe.
class TPixelTicket {
public:
  TPixelTicket() = default;
  // Throws EImageError when the budget cannot give the bytes.
  explicit TPixelTicket(int64_t bytes);
  TPixelTicket(const TPixelTicket& other) : TPixelTicket(other.bytes_) {}
  TPixelTicket(TPixelTicket&& other) noexcept : bytes_(other.bytes_) { other.bytes_ = 0; }
  TPixelTicket& operator=(const TPixelTicket& other);
  TPixelTicket& operator=(TPixelTicket&& other) noexcept;
  ~TPixelTicket();

  int64_t Bytes() const { return bytes_; }
  // Holds `bytes` in place of what it held; false, holding nothing, when the
  // budget cannot give them.
  bool Reset(int64_t bytes) noexcept;

private:
  int64_t bytes_ = 0;
};

// The bytes reserved now, the most reserved at once since the last reset, and
// the budget they are held to.
int64_t PixelBytesInUse();
int64_t PixelBytesPeak();
void ResetPixelBytesPeak();
int64_t PixelBudgetLimit();
// Replaces the limit (kPixelBudgetBytes at start); tests lower it.
void SetPixelBudgetLimit(int64_t bytes);

// Called when a reservation does not fit, on the thread that installed it
// only, to free what can be rebuilt (idle cached pictures); the reservation is
// then tried once more. Empty removes it.
void SetPixelBudgetRelief(std::function<void()> relief);

} // namespace vel
