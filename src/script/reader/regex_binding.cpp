/*
 * Binds the regular-expression library's entries and runs match, substitution and split operations
 * through one process-wide holder. LoadBregExpDLL creates a TBregExpDLL, which throws when the
 * library or an entry is missing, then a TBRegExp holding a reference to it. TBRegExp::Run copies
 * the target, calls the chosen entry and records whether results may be read. Count, Item and
 * SubstResult then read the library's record, whose pointers stay valid until the next Run.
 */
#include "script/reader/regex_binding.h"

#include "base/budget.h"
#include "platform/library_loader.h"
#include "platform/sjis.h"

#include <cstring>

namespace vel {

namespace {

std::unique_ptr<TBregExpDLL> binding;
// Declared after binding, so static destruction also ends the holder, whose destructor calls
// BRegfree, before the binding it calls through.
std::unique_ptr<TBRegExp> holder; // uses *binding; released before it

} // namespace

TBregExpDLL::TBregExpDLL(std::string_view path) {
  if (LoadDLL(path)) return;
  // missingEntry_ is set only by BindEntries, so a name here means an entry was lacking, not that
  // the file was not found.
  if (!missingEntry_.empty())
    throw EBregExpError(Sjis("関数(") + missingEntry_ + Sjis(")の所得に失敗しました"));
  const auto found = FindLibrary(path);
  throw EBregExpError("Not Found BregExp.DLL \r\n(" + (found ? found->Path().string() : std::string(path)) + ")");
}

std::string TBregExpDLL::FileName() const { return ModulePath().empty() ? "BregExp.dll" : ModulePath(); }

bool TBregExpDLL::BindEntries() {
  const auto bind = [this](const char* name, auto& proc) {
    if (GetProc(name, proc)) return true;
    missingEntry_ = name;
    return false;
  };
  // The chain stops at the first entry that cannot be bound, so missingEntry_ names the first
  // missing one in this order.
  return bind("BMatch", BMatch) && bind("BSubst", BSubst) && bind("BTrans", BTrans) && bind("BSplit", BSplit) &&
         bind("BRegfree", BRegfree) && bind("BRegexpVersion", BRegexpVersion);
}

TBRegExp::~TBRegExp() {
  if (compiled_) dll_.BRegfree(compiled_);
}

bool TBRegExp::Match(const std::string& pattern, std::string_view text) {
  return Run(TEntry::Match, pattern, text, 0);
}

bool TBRegExp::Subst(const std::string& pattern, std::string_view text) {
  return Run(TEntry::Subst, pattern, text, 0);
}

bool TBRegExp::Split(const std::string& pattern, std::string_view text, int limit) {
  return Run(TEntry::Split, pattern, text, limit);
}

bool TBRegExp::Run(TEntry entry, const std::string& pattern, std::string_view text, int limit) {
  // The record is reused only when its compiled text equals the new pattern byte for byte; any
  // other pattern frees it first, so the entry compiles afresh into compiled_.
  if (compiled_ && std::string_view(compiled_->parap, compiled_->paraendp - compiled_->parap) != pattern) {
    dll_.BRegfree(compiled_);
    compiled_ = nullptr;
  }
  resultMode_ = kNoResults;
  // The library's result pointers point into the target, so it is copied into target_, which lives
  // until the next Run.
  target_.assign(text);
  const char* start = target_.data();
  const char* end = start + target_.size();
  // Zeroed before every call, and read only within its size, so a library that
  // leaves it untouched or unterminated never yields a stale or overlong message.
  char message[kBRegExpMessageSize] = {};
  int result = 0;
  switch (entry) {
    case TEntry::Match: result = dll_.BMatch(pattern.c_str(), start, end, &compiled_, message); break;
    case TEntry::Subst: result = dll_.BSubst(pattern.c_str(), start, end, &compiled_, message); break;
    case TEntry::Split: result = dll_.BSplit(pattern.c_str(), start, end, limit, &compiled_, message); break;
  }
  // A message means failure; it is dropped, since errors are never raised
  // here, but a refusal for the budget is kept so the command can say so.
  overBudget_ = std::string_view(message, strnlen(message, sizeof message)) == kOverBudgetText;
  // Success needs a nonzero result, an empty message and a record; otherwise resultMode_ stays
  // kNoResults and Item throws.
  if (result == 0 || strnlen(message, sizeof message) != 0 || !compiled_) return false;
  resultMode_ = entry == TEntry::Split ? kSplitResults : kMatchResults;
  return true;
}

int TBRegExp::Count() const {
  switch (resultMode_) {
    case kMatchResults: return compiled_->nparens + 1;
    // A negative part count reads as no parts.
    case kSplitResults: return compiled_->splitctr > 0 ? compiled_->splitctr : 0;
    default: return 0;
  }
}

std::string TBRegExp::Item(int index) const {
  if (resultMode_ == kNoResults) throw EBregExpError("no strings now");
  if (index < 0 || index >= Count()) throw EBregExpError("index out of range");
  const char* start;
  const char* end;
  if (resultMode_ == kMatchResults) {
    start = compiled_->startp[index];
    end = compiled_->endp[index];
  } else {
    // Split parts are stored as start/end pairs: part 1 runs from splitp[2] to splitp[3].
    start = compiled_->splitp[2 * index];
    end = compiled_->splitp[2 * index + 1];
  }
  // A group that did not take part in the match has null pointers and reads as an empty string.
  if (!start || !end || end < start) return {};
  return std::string(start, end);
}

std::string TBRegExp::SubstResult() const {
  if (!compiled_ || !compiled_->outp) return {};
  const char* out = compiled_->outp;
  // The length is bounded by outendp, so a result without a terminating zero is not read past its
  // end.
  const size_t limit = compiled_->outendp >= out ? static_cast<size_t>(compiled_->outendp - out) : 0;
  return std::string(out, strnlen(out, limit));
}

bool LoadBregExpDLL(std::string_view path) {
  // The old holder and its record go before the binding they call; when loading fails both stay
  // empty, and every RegExp function then returns an empty result or the text unchanged.
  FreeBregExpDLL();
  try {
    binding = std::make_unique<TBregExpDLL>(path);
  } catch (const EBregExpError&) {
    return false;
  }
  holder = std::make_unique<TBRegExp>(*binding);
  return true;
}

void FreeBregExpDLL() {
  holder.reset();
  binding.reset();
}

std::vector<std::string> RegExpMatch(std::string_view pattern, std::string_view text) {
  std::vector<std::string> list;
  if (!holder || !holder->Match(std::string(pattern), text)) return list;
  for (int i = 0; i < holder->Count(); ++i) list.push_back(holder->Item(i));
  return list;
}

std::vector<std::string> RegExpSplit(std::string_view pattern, std::string_view text, int limit) {
  std::vector<std::string> list;
  if (!holder || !holder->Split(std::string(pattern), text, limit)) return list;
  for (int i = 0; i < holder->Count(); ++i) list.push_back(holder->Item(i));
  return list;
}

std::string RegExpSubst(std::string_view pattern, std::string_view text) {
  // On any failure, a refusal for the budget included, the text comes back unchanged.
  if (!holder || !holder->Subst(std::string(pattern), text)) return std::string(text);
  return holder->SubstResult();
}

std::string RegExpTrans(std::string_view pattern, std::string_view text) { return RegExpSubst(pattern, text); }

bool RegExpOverBudget() { return holder && holder->OverBudget(); }

} // namespace vel
