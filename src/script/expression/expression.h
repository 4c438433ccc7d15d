#pragma once
#include "script/expression/return_value.h"
#include "script/expression/value_array.h"
#include "script/expression/variable_store.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vel {

struct TIndexPlan;
struct TOperandPlan;
struct TPlannedToken;

// Which space a variable lives in.
enum class VariableSpace : uint8_t { None = 0, System = 1, Game = 2, Local = 3 };

// How deep evaluations may nest (index expressions, increments) and how many
// evaluations one outermost evaluation may start, so that no expression can
// exhaust the stack or run for ever.
constexpr int kMaxEvaluationNesting = 32;
constexpr int kMaxEvaluationSteps = 4096;

// The expression evaluator of the script language and owner of its three
// variable spaces: system, game and local (locals tagged with the routine depth
// that declared them). Names are looked up local (at the given depth), then
// game, then system. Errors never raise: a failed evaluation yields kind None
// and, while error reporting is on, a line in the error log. Expressions are
// compiled once per text and kept; the increments a text holds, and the report
// of a group it leaves unclosed, take effect again at every evaluation.
class TVelCalculation {
public:
  explicit TVelCalculation(const TObjectCallbacks& callbacks = {});
  ~TVelCalculation();
  TVelCalculation(const TVelCalculation&) = delete;
  TVelCalculation& operator=(const TVelCalculation&) = delete;

  // Evaluates an expression with the locals of routine `depth` visible.
  TReturnValue Calculate(std::string_view expression, int depth);
  // Resolves one literal or variable reference, without operators.
  TReturnValue GetValue(std::string_view token, int depth);

  // Switches error reporting of the evaluator and of the three spaces in use.
  void SetErrorReport(bool on);
  bool ErrorReport() const { return errorReport_; }

  // Spaces used in place of the owned ones (nullptr: the owned one).
  void SetSpaceOverrides(TValue* system, TValue* game, TValue* local);
  TValue& GetSystemSpace() { return systemOverride_ ? *systemOverride_ : system_; }
  TValue& GetGameSpace() { return gameOverride_ ? *gameOverride_ : game_; }
  TValue& GetLocalSpace() { return localOverride_ ? *localOverride_ : local_; }
  TValue& Space(VariableSpace space);

  // The space holding `name` (for an indexed name, its name part as
  // ParseIndexedName takes it): the local space at `depth`, then the game and
  // system spaces at depth 0. The variable's index in that space goes to
  // `index` when given.
  VariableSpace FindVariableSpace(std::string_view name, int depth, int* index = nullptr);
  // Declares "name" or "name[x1, ..., xk]" (each extent evaluated at `depth`,
  // at least 1). Refused, silently, when the name is visible from `depth` in
  // any space. System and game variables get depth 0.
  bool DeclareVariable(std::string_view name, std::string_view className, bool reference, uint16_t permissions,
                       VariableSpace space, int elementKind, int depth);
  // Declares as the declaration commands do for a type word: "int", "str" and
  // "obj" (object names only) may be read, written and deleted; any other word
  // declares variables owning objects of that kind, which scripts may not
  // overwrite.
  bool DeclareVariableOfType(std::string_view name, std::string_view typeWord, VariableSpace space, int depth);
  // Writes the element named by "name" or "name[j1, ...]" where the name is found.
  bool AssignVariable(std::string_view name, int depth, const TReturnValue& value);
  bool AssignInt(std::string_view name, int depth, int32_t value);
  bool DeleteVariable(std::string_view name, int depth);
  bool ResetVariable(std::string_view name, int depth);

private:
  struct TCompiled;
  struct TOperand;
  class TValueStack;
  struct TWorkspace;
  class TNesting;
  struct TTextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };

  void Report(std::string_view utf8Message, std::string_view subject = {});
  // The compiled form of the expression, from the cache or made now; one that
  // cannot be cached is handed over to `uncached`.
  const TCompiled* Compile(std::string_view expression, std::unique_ptr<const TCompiled>& uncached);
  TReturnValue Run(const TCompiled& compiled, int depth);
  // The workspace of the evaluation level in progress, made when missing.
  TWorkspace& Workspace();
  void Resolve(TOperand& operand, int depth);
  TReturnValue Resolve(const TPlannedToken& token, int depth);
  bool Assign(const TOperandPlan& plan, int depth, const TReturnValue& value);
  bool Apply(char code, TOperand& left, TOperand& right, int depth);
  TElementIndex EvaluateIndices(const std::vector<TIndexPlan>& indices, int depth);
  int32_t LiteralIndex(int32_t literal);
  VariableSpace Find(const TNameKey& key, int depth, int& index);

  TValue system_;
  TValue game_;
  TValue local_;
  TValue* systemOverride_ = nullptr;
  TValue* gameOverride_ = nullptr;
  TValue* localOverride_ = nullptr;
  bool errorReport_ = true;
  int nesting_ = 0;
  int steps_ = 0;
  bool limitHit_ = false;  // the outermost evaluation then fails
  std::vector<std::unique_ptr<TWorkspace>> workspaces_;  // one per nesting level, reused
  // Compiled expressions by text.
  std::unordered_map<std::string, std::unique_ptr<const TCompiled>, TTextHash, std::equal_to<>> compiled_;
  // In front of the cache, the texts last looked up, one per slot: a script
  // evaluates a few texts over and over.
  struct TRecent {
    std::string text;
    const TCompiled* compiled = nullptr;  // an entry of compiled_; null for an empty slot
  };
  std::array<TRecent, 64> recent_;
};

} // namespace vel
