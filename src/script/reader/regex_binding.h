#pragma once
#include "base/dll_object.h"
#include "script/reader/bregexp_api.h"

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class EBregExpError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// The entry points of the regular-expression library "DLL\BREGEXP.dll".
class TBregExpDLL final : public TDLLObject {
public:
  // Loads and binds the library; throws EBregExpError when it cannot be loaded
  // or lacks one of its six entries.
  explicit TBregExpDLL(std::string_view path);

  // The module's full path, else "BregExp.dll".
  std::string FileName() const;

  TBMatchProc BMatch = nullptr;
  TBSubstProc BSubst = nullptr;
  TBTransProc BTrans = nullptr;
  TBSplitProc BSplit = nullptr;
  TBRegfreeProc BRegfree = nullptr;
  TBRegexpVersionProc BRegexpVersion = nullptr;

protected:
  bool BindEntries() override;

private:
  std::string missingEntry_;
};

// Runs operations through the library, keeps the last compiled record for
// reuse by an equal pattern, and reads the results.
class TBRegExp {
public:
  // 0 no results, 1 match or substitution results, 2 split results.
  enum : uint8_t { kNoResults = 0, kMatchResults = 1, kSplitResults = 2 };

  explicit TBRegExp(const TBregExpDLL& dll) : dll_(dll) {}
  ~TBRegExp();
  TBRegExp(const TBRegExp&) = delete;
  TBRegExp& operator=(const TBRegExp&) = delete;

  // Each is true when the library succeeded without a message.
  bool Match(const std::string& pattern, std::string_view text);
  bool Subst(const std::string& pattern, std::string_view text);
  bool Split(const std::string& pattern, std::string_view text, int limit);

  uint8_t ResultMode() const { return resultMode_; }
  // Groups + 1 after a match, the parts after a split, 0 without results.
  int Count() const;
  // Group or part `index`; throws EBregExpError "no strings now" without
  // results and "index out of range" outside 0 .. Count()-1.
  std::string Item(int index) const;
  // The substitution's result text, empty when the library returned none.
  std::string SubstResult() const;
  // Whether the last operation failed because its result would pass the
  // script-text budget.
  bool OverBudget() const { return overBudget_; }

private:
  enum class TEntry { Match, Subst, Split };
  bool Run(TEntry entry, const std::string& pattern, std::string_view text, int limit);

  const TBregExpDLL& dll_;
  uint8_t resultMode_ = kNoResults;
  bool overBudget_ = false;
  // The target of the last call: every result pointer points into it.
  std::string target_;
  TBRegExpRecord* compiled_ = nullptr;
};

// Frees any old binding and binds the library at `path` ("DLL\BREGEXP.dll");
// false when that fails. FreeBregExpDLL releases the binding and its holder.
bool LoadBregExpDLL(std::string_view path);
void FreeBregExpDLL();

// Group 0 and each group's text, empty when nothing matched.
std::vector<std::string> RegExpMatch(std::string_view pattern, std::string_view text);
// The parts in order (at most `limit` when positive); empty when the split failed.
std::vector<std::string> RegExpSplit(std::string_view pattern, std::string_view text, int limit);
// The substituted text, or `text` unchanged when nothing was substituted.
std::string RegExpSubst(std::string_view pattern, std::string_view text);
// The same operation through the substitution entry (which also carries out
// translation texts "tr/…/…/").
std::string RegExpTrans(std::string_view pattern, std::string_view text);
// Whether the last operation was refused because its result would pass the
// script-text budget (its text is then given back unchanged).
bool RegExpOverBudget();

} // namespace vel
