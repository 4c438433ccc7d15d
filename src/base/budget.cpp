/*
 * Keeps a byte ledger per budget kind (in use, peak, limit) that tickets reserve from and give
 * back to, with lock-free compare-and-swap updates. When a reservation does not fit, the relief
 * callback registered for that kind is run once, on the registering thread only, and the
 * reservation is tried again. A test hook counts every reservation and check, and can refuse one
 * chosen by its number. Refusals are counted per thread so a caller can tell whether its own work
 * was refused.
 */
#include "base/budget.h"

#include <array>
#include <atomic>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

namespace vel {

namespace {

constexpr size_t kKinds = 4;

// The peak is the highest inUse reached through a reservation; ResetBudgetPeak brings it down to
// the current use.
struct TLedger {
  std::atomic<int64_t> inUse{0};
  std::atomic<int64_t> peak{0};
  std::atomic<int64_t> limit{0};
};

// Indexed by TBudgetKind.
std::array<TLedger, kKinds> ledgers{{
    {0, 0, kPixelBudgetBytes},
    {0, 0, kSoundBudgetBytes},
    {0, 0, kDataBudgetBytes},
    {0, 0, kScriptTextBudgetBytes},
}};

std::array<TLedger, kKinds>& Ledgers() { return ledgers; }

TLedger& LedgerOf(TBudgetKind kind) { return Ledgers()[size_t(kind)]; }

// The callback is copied out under the lock and run after the lock is released, so the callback
// may itself call SetBudgetRelief without deadlocking.
struct TRelief {
  std::mutex lock;
  std::array<std::function<void()>, kKinds> free; // guarded by lock
  std::array<std::thread::id, kKinds> thread;     // guarded by lock
};

TRelief& Relief() {
  static TRelief relief;
  return relief;
}

std::atomic<int64_t> reservationsMade{0};
std::atomic<int64_t> failAt{0}; // the value of reservationsMade to refuse; 0: none

thread_local int64_t refusalsHere = 0;

// Counts one reservation; false when the failure hook refuses it.
bool PassesHook() {
  // Counts start at 1, so a failAt of 0 can never match and means no refusal.
  int64_t made = reservationsMade.fetch_add(1, std::memory_order_relaxed) + 1;
  int64_t at = failAt.load(std::memory_order_relaxed);
  return at == 0 || made != at;
}

bool Refused() {
  ++refusalsHere;
  return false;
}

// Compares against limit minus used rather than used plus bytes, so a huge request cannot
// overflow. On a lost race compare_exchange_weak reloads used and the check runs again.
bool TryReserve(TLedger& ledger, int64_t bytes) {
  int64_t used = ledger.inUse.load(std::memory_order_relaxed);
  do {
    if (bytes > ledger.limit.load(std::memory_order_relaxed) - used) return false;
  } while (!ledger.inUse.compare_exchange_weak(used, used + bytes, std::memory_order_relaxed));
  int64_t highest = ledger.peak.load(std::memory_order_relaxed);
  while (used + bytes > highest &&
         !ledger.peak.compare_exchange_weak(highest, used + bytes, std::memory_order_relaxed)) {
  }
  return true;
}

void RunRelief(TBudgetKind kind) noexcept {
  try {
    std::function<void()> free;
    {
      TRelief& relief = Relief();
      std::lock_guard guard(relief.lock);
      // A relief registered on another thread is skipped, so it only runs on the thread that owns
      // what it frees.
      if (relief.thread[size_t(kind)] != std::this_thread::get_id()) return;
      free = relief.free[size_t(kind)];
    }
    if (free) free();
  } catch (...) {
    // Nothing more was freed; the reservation is refused as it would have been.
  }
}

// Zero or negative requests pass without touching the hook's count. Example: limit 100, in use 90,
// request 20 fails, relief frees 30, and the retry succeeds with 80 in use.
bool Reserve(TBudgetKind kind, int64_t bytes) noexcept {
  if (bytes <= 0) return true;
  if (!PassesHook()) return Refused();
  TLedger& ledger = LedgerOf(kind);
  if (TryReserve(ledger, bytes)) return true;
  RunRelief(kind);
  return TryReserve(ledger, bytes) || Refused();
}

void Give(TBudgetKind kind, int64_t bytes) noexcept {
  if (bytes > 0) LedgerOf(kind).inUse.fetch_sub(bytes, std::memory_order_relaxed);
}

} // namespace

// A copy reserves its own bytes of the same kind; if refused it throws instead of sharing the
// other ticket's bytes.
TBudgetTicket::TBudgetTicket(const TBudgetTicket& other) : kind_(other.kind_) {
  if (!Reset(other.bytes_)) throw std::bad_alloc();
}

TBudgetTicket& TBudgetTicket::operator=(const TBudgetTicket& other) {
  if (this != &other) *this = TBudgetTicket(other);
  return *this;
}

// Gives back this ticket's bytes before taking over the other's; the moved-from ticket holds 0, so
// its destructor gives nothing.
TBudgetTicket& TBudgetTicket::operator=(TBudgetTicket&& other) noexcept {
  if (this != &other) {
    Give(kind_, bytes_);
    kind_ = other.kind_;
    bytes_ = other.bytes_;
    other.bytes_ = 0;
  }
  return *this;
}

TBudgetTicket::~TBudgetTicket() { Give(kind_, bytes_); }

// Reserves or gives back only the difference, so growing from 40 to 100 reserves 60; on refusal
// the ticket keeps its old size.
bool TBudgetTicket::Reset(int64_t bytes) noexcept {
  if (bytes < 0) bytes = 0;
  if (bytes > bytes_) {
    if (!Reserve(kind_, bytes - bytes_)) return false;
  } else {
    Give(kind_, bytes_ - bytes);
  }
  bytes_ = bytes;
  return true;
}

void TBudgetTicket::Release() noexcept { Reset(0); }

bool BudgetAllows(TBudgetKind kind, int64_t bytes) noexcept {
  if (!PassesHook()) return Refused();
  TLedger& ledger = LedgerOf(kind);
  int64_t room = ledger.limit.load(std::memory_order_relaxed);
  // Script text is compared with the whole limit, so bytes already in use do not shrink its room.
  if (kind != TBudgetKind::ScriptText) room -= ledger.inUse.load(std::memory_order_relaxed);
  return bytes <= room || Refused();
}

int64_t BudgetRefusalsOnThisThread() { return refusalsHere; }

int64_t BudgetInUse(TBudgetKind kind) { return LedgerOf(kind).inUse.load(std::memory_order_relaxed); }

int64_t BudgetPeak(TBudgetKind kind) { return LedgerOf(kind).peak.load(std::memory_order_relaxed); }

void ResetBudgetPeak(TBudgetKind kind) { LedgerOf(kind).peak.store(BudgetInUse(kind), std::memory_order_relaxed); }

int64_t BudgetLimit(TBudgetKind kind) { return LedgerOf(kind).limit.load(std::memory_order_relaxed); }

void SetBudgetLimit(TBudgetKind kind, int64_t bytes) { LedgerOf(kind).limit.store(bytes, std::memory_order_relaxed); }

void SetBudgetRelief(TBudgetKind kind, std::function<void()> relief) {
  TRelief& r = Relief();
  std::lock_guard guard(r.lock);
  r.free[size_t(kind)] = std::move(relief);
  r.thread[size_t(kind)] = std::this_thread::get_id();
}

void FailNthReservation(int64_t n) {
  // Counted from now: with 10 reservations made, n = 3 refuses the one that brings the count to
  // 13.
  failAt.store(n <= 0 ? 0 : reservationsMade.load(std::memory_order_relaxed) + n, std::memory_order_relaxed);
}

int64_t ReservationsMade() { return reservationsMade.load(std::memory_order_relaxed); }

} // namespace vel
