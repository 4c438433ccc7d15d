#include "imaging/image/pixel_budget.h"
#include "imaging/image/argb_image.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <utility>

namespace vel {

namespace {

std::atomic<int64_t> inUse{0};
std::atomic<int64_t> peak{0};
std::atomic<int64_t> limit{kPixelBudgetBytes};

struct TRelief {
  std::mutex lock;
  std::function<void()> free; // guarded by lock
  std::thread::id thread;     // guarded by lock
};

TRelief& Relief() {
  static TRelief relief;
  return relief;
}

bool TryReserve(int64_t bytes) {
  int64_t used = inUse.load(std::memory_order_relaxed);
  do {
    if (bytes > limit.load(std::memory_order_relaxed) - used) return false;
  } while (!inUse.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
  int64_t highest = peak.load(std::memory_order_relaxed);
  while (used + bytes > highest && !peak.compare_exchange_weak(highest, used + bytes, std::memory_order_relaxed)) {
  }
  return true;
}

void RunRelief() noexcept {
  try {
    std::function<void()> free;
    {
      TRelief& relief = Relief();
      std::lock_guard guard(relief.lock);
      if (relief.thread != std::this_thread::get_id()) return;
      free = relief.free;
    }
    if (free) free();
  } catch (...) {
    // Nothing more was freed; the reservation is refused as it would have been.
  }
}

} // namespace

TPixelTicket::TPixelTicket(int64_t bytes) {
  if (!Reset(bytes)) throw EImageError("pixel budget exceeded");
}

bool TPixelTicket::Reset(int64_t bytes) noexcept {
  inUse.fetch_sub(bytes_, std::memory_order_relaxed);
  bytes_ = 0;
  if (bytes <= 0) return true;
  if (!TryReserve(bytes)) {
    RunRelief();
    if (!TryReserve(bytes)) return false;
  }
  bytes_ = bytes;
  return true;
}

TPixelTicket& TPixelTicket::operator=(const TPixelTicket& other) {
  if (this != &other) *this = TPixelTicket(other);
  return *this;
}

TPixelTicket& TPixelTicket::operator=(TPixelTicket&& other) noexcept {
  if (this != &other) {
    inUse.fetch_sub(bytes_, std::memory_order_relaxed);
    bytes_ = other.bytes_;
    other.bytes_ = 0;
  }
  return *this;
}

TPixelTicket::~TPixelTicket() { inUse.fetch_sub(bytes_, std::memory_order_relaxed); }

int64_t PixelBytesInUse() { return inUse.load(std::memory_order_relaxed); }

int64_t PixelBytesPeak() { return peak.load(std::memory_order_relaxed); }

void ResetPixelBytesPeak() { peak.store(PixelBytesInUse(), std::memory_order_relaxed); }

int64_t PixelBudgetLimit() { return limit.load(std::memory_order_relaxed); }

void SetPixelBudgetLimit(int64_t bytes) { limit.store(bytes, std::memory_order_relaxed); }

void SetPixelBudgetRelief(std::function<void()> relief) {
  TRelief& r = Relief();
  std::lock_guard guard(r.lock);
  r.free = std::move(relief);
  r.thread = std::this_thread::get_id();
}

} // namespace vel
