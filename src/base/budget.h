#pragma once
#include <cstdint>
#include <functional>

namespace vel {

// What game data can make the engine hold. Every allocation whose size comes
// from a game folder reserves its bytes against one of these before it is
// made; past the budget the unit fails with its own error, naming the memory
// budget, and nothing is allocated.
enum class TBudgetKind : uint8_t {
  Pixels,       // pictures, layers, caches, movie frames, screens and their copies
  SoundSamples, // decoded sound held in buffers, sized by what was decoded
  DataBytes,    // files and pack entries read whole, and the parsed form of text
  ScriptText,   // one text a script command makes
};

// The budgets. A 1920 x 1080 picture takes 7.9 MiB, so a scene of a hundred
// such layers with its caches stays under 1 GiB of pixels, and the largest
// picture a decoder accepts (1 GiB) still fits beside it. 512 MiB of sound is
// 50 minutes of 44.1 kHz stereo. The data budget holds the largest loose file
// the engine reads (1 GiB and 1 MiB) with room beside it. The four together
// stay under a 32-bit address space.
constexpr int64_t kPixelBudgetBytes = int64_t(2) << 30;
constexpr int64_t kSoundBudgetBytes = int64_t(512) << 20;
constexpr int64_t kDataBudgetBytes = (int64_t(1) << 30) + (int64_t(64) << 20);
// Script text is held to a size per text, not in total: a saved text keeps at
// most 65535 bytes, so 1 MiB leaves room for work texts and refuses runaway ones.
constexpr int64_t kScriptTextBudgetBytes = int64_t(1) << 20;

// The words every refusal carries, so a player or maker can tell a budget from
// a broken file.
inline constexpr const char* kOverBudgetText = "over the memory budget";

// One reservation against a pooled budget, given back when destroyed. A copy
// reserves its own bytes. Thread-safe.
class TBudgetTicket {
public:
  explicit TBudgetTicket(TBudgetKind kind) : kind_(kind) {}
  TBudgetTicket(const TBudgetTicket& other);
  TBudgetTicket(TBudgetTicket&& other) noexcept : kind_(other.kind_), bytes_(other.bytes_) { other.bytes_ = 0; }
  // Copies reserve first; on refusal the target keeps what it held and the
  // copy throws std::bad_alloc.
  TBudgetTicket& operator=(const TBudgetTicket& other);
  TBudgetTicket& operator=(TBudgetTicket&& other) noexcept;
  ~TBudgetTicket();

  TBudgetKind Kind() const { return kind_; }
  int64_t Bytes() const { return bytes_; }
  // Holds `bytes` in place of what it held. A growth is reserved before
  // anything is given back; when refused, the ticket keeps what it held and
  // the answer is false.
  bool Reset(int64_t bytes) noexcept;
  // Gives back everything held.
  void Release() noexcept;

private:
  TBudgetKind kind_;
  int64_t bytes_ = 0;
};

// Whether one item of `bytes` fits a per-item budget (ScriptText) or the
// room left in a pooled one, without holding anything. Counts as a
// reservation for the failure hook below.
bool BudgetAllows(TBudgetKind kind, int64_t bytes) noexcept;

// The bytes reserved now, the most reserved at once since the last reset, and
// the budget they are held to.
int64_t BudgetInUse(TBudgetKind kind);
int64_t BudgetPeak(TBudgetKind kind);
void ResetBudgetPeak(TBudgetKind kind);
int64_t BudgetLimit(TBudgetKind kind);
// Replaces the limit (its constant at start); tests lower it.
void SetBudgetLimit(TBudgetKind kind, int64_t bytes);

// Called when a reservation of `kind` does not fit, on the thread that
// installed it only, to free what can be rebuilt (idle cached pictures); the
// reservation is then tried once more. Empty removes it.
void SetBudgetRelief(TBudgetKind kind, std::function<void()> relief);

// Reservations and checks refused on the calling thread since it started,
// of any kind. A unit that turns every failure into one result compares the
// count before and after, to say when the cause was a budget.
int64_t BudgetRefusalsOnThisThread();

// Failure injection for tests: the `n`th reservation or budget check from now
// (1: the next one), of any kind and size, is refused; 0 turns it off. The
// count of reservations made lets a test step n over a whole operation.
void FailNthReservation(int64_t n);
int64_t ReservationsMade();

} // namespace vel
