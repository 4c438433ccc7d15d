#include "script/expression/expression.h"

#include "base/budget.h"
#include "base/error_log.h"
#include "base/sjis_text.h"
#include "platform/sjis.h"
#include "script/expression/expression_tokens.h"
#include "script/expression/operand_plan.h"
#include "script/reader/split_arguments.h"

#include <algorithm>
#include <array>

namespace vel {

namespace {

bool IsOperatorOrParenthesis(char c) {
  switch (c) {
  case '+': case '-': case '*': case '/': case '%': case '&': case '|':
  case '^': case '>': case '<': case '=': case '!': case '(': case ')':
    return true;
  default:
    return false;
  }
}

// Whether an operator character or a parenthesis occurs before the last byte.
bool HasOperator(std::string_view text) {
  for (size_t i = 0; i + 1 < text.size(); i += SJISCharSize(text, i))
    if (IsOperatorOrParenthesis(text[i])) return true;
  return false;
}

// An expression without operators as the tokenizer would take it: trimmed, with
// blanks and control bytes outside quotes and brackets dropped.
std::string SingleToken(std::string_view expression) {
  const std::string_view trimmed = TrimBlanks(expression);
  std::string token;
  token.reserve(trimmed.size());
  int depth = 0;
  bool quoted = false;
  for (size_t i = 0; i < trimmed.size();) {
    const size_t size = SJISCharSize(trimmed, i);
    const char c = trimmed[i];
    if (size == 1) {
      if (c == '"') {
        quoted = !quoted;
        depth += quoted ? 1 : -1;
      } else if (!quoted && (c == '(' || c == '[')) {
        ++depth;
      } else if (!quoted && (c == ')' || c == ']')) {
        --depth;
      } else if (depth == 0 && static_cast<unsigned char>(c) < 33) {
        ++i;
        continue;
      }
    }
    token.append(trimmed.substr(i, size));
    i += size;
  }
  return token;
}

TPlannedToken PlanToken(std::string text, char code) {
  TPlannedToken token{std::move(text), code, {}};
  if (!code) token.plan = PlanOperand(token.text);
  return token;
}

// How many compiled expressions are kept; the cache starts afresh when full.
constexpr size_t kMaxCompiled = 1024;

// A slot for a non-empty text among `count` (a power of two): cheap, from its
// length and three of its bytes.
size_t RecentSlot(std::string_view text, size_t count) {
  const auto byte = [&](size_t i) { return static_cast<size_t>(static_cast<unsigned char>(text[i])); };
  return (text.size() * 31 + byte(0) * 7 + byte(text.size() / 2) * 3 + byte(text.size() - 1)) & (count - 1);
}

} // namespace

// An expression made ready to run: one operand (an expression without
// operators), or the postfix list of tokens. Compiling reads nothing but the
// text, so what it met on the way (increments to run, groups left unclosed) is
// kept in order and carried out at every evaluation, before the run; a text
// that does not compile (groups nested too deeply) carries its effects too.
struct TVelCalculation::TCompiled {
  bool valid = true;
  bool single = false;
  std::vector<TPlannedToken> postfix;
  std::vector<std::string> effects;  // an assignment to evaluate, or empty: an unclosed group
};

// An entry of the operand stack: a token not yet resolved, or a value.
struct TVelCalculation::TOperand {
  const TPlannedToken* token = nullptr;
  TReturnValue value;
};

// The operand stack of one evaluation: 128 entries; a push beyond them is
// dropped. Operators work on the top two entries in place.
class TVelCalculation::TValueStack {
public:
  void Clear() { count_ = 0; }
  int Count() const { return count_; }
  void PushToken(const TPlannedToken& token) {
    if (count_ == kCapacity) return;
    entries_[static_cast<size_t>(count_++)].token = &token;
  }
  // The entry `n` places below the top (0 is the top).
  TOperand& FromTop(int n) { return entries_[static_cast<size_t>(count_ - 1 - n)]; }
  void Drop() { --count_; }

private:
  static constexpr int kCapacity = 128;
  std::array<TOperand, kCapacity> entries_;
  int count_ = 0;
};

struct TVelCalculation::TWorkspace {
  TExpressionCompiler compiler;
  TValueStack stack;
};

// Counts the evaluations in progress and those started by the outermost one.
class TVelCalculation::TNesting {
public:
  explicit TNesting(TVelCalculation& calculation) : c_(calculation) {
    if (c_.nesting_ == 0) {
      c_.steps_ = 0;
      c_.limitHit_ = false;
    }
    ++c_.nesting_;
    ++c_.steps_;
  }
  ~TNesting() { --c_.nesting_; }
  TNesting(const TNesting&) = delete;
  TNesting& operator=(const TNesting&) = delete;

  bool Exceeded() const { return c_.nesting_ > kMaxEvaluationNesting || c_.steps_ > kMaxEvaluationSteps; }

private:
  TVelCalculation& c_;
};

TVelCalculation::TVelCalculation(const TObjectCallbacks& callbacks)
    : system_(callbacks), game_(callbacks), local_(callbacks) {}

TVelCalculation::~TVelCalculation() = default;

void TVelCalculation::Report(std::string_view utf8Message, std::string_view subject) {
  if (errorReport_) LogError(Sjis(utf8Message) + std::string(subject));
}

void TVelCalculation::SetErrorReport(bool on) {
  errorReport_ = on;
  GetSystemSpace().SetErrorReport(on);
  GetGameSpace().SetErrorReport(on);
  GetLocalSpace().SetErrorReport(on);
}

void TVelCalculation::SetSpaceOverrides(TValue* system, TValue* game, TValue* local) {
  systemOverride_ = system;
  gameOverride_ = game;
  localOverride_ = local;
}

TValue& TVelCalculation::Space(VariableSpace space) {
  switch (space) {
  case VariableSpace::System: return GetSystemSpace();
  case VariableSpace::Game: return GetGameSpace();
  default: return GetLocalSpace();
  }
}

TReturnValue TVelCalculation::Calculate(std::string_view expression, int depth) {
  if (expression.empty()) return {};
  TNesting nesting(*this);
  if (nesting.Exceeded()) {
    if (!limitHit_) Report("計算式が間違っています。");
    limitHit_ = true;
    return {};
  }
  std::unique_ptr<const TCompiled> uncached;
  const TCompiled* compiled = Compile(expression, uncached);
  for (const std::string& effect : compiled->effects) {
    if (effect.empty()) Report("カッコが正しく閉じられていません");
    else Calculate(effect, depth);
  }
  TReturnValue value;
  if (compiled->valid) value = Run(*compiled, depth);
  else Report("計算式が間違っています。");
  if (nesting_ == 1 && limitHit_) return {};
  return value;
}

TVelCalculation::TWorkspace& TVelCalculation::Workspace() {
  // A level may be entered without a workspace of its own (a literal index, a
  // token resolved before the run), so the one in use may lie several levels
  // beyond those made so far.
  while (workspaces_.size() < static_cast<size_t>(nesting_)) workspaces_.push_back(std::make_unique<TWorkspace>());
  return *workspaces_[static_cast<size_t>(nesting_ - 1)];
}

const TVelCalculation::TCompiled* TVelCalculation::Compile(std::string_view expression,
                                                           std::unique_ptr<const TCompiled>& uncached) {
  TRecent& recent = recent_[RecentSlot(expression, recent_.size())];
  if (recent.compiled && recent.text == expression) return recent.compiled;
  if (const auto it = compiled_.find(expression); it != compiled_.end()) {
    recent.text.assign(expression);
    recent.compiled = it->second.get();
    return recent.compiled;
  }
  auto compiled = std::make_unique<TCompiled>();
  if (!HasOperator(expression)) {
    compiled->single = true;
    if (std::string token = SingleToken(expression); !token.empty())
      compiled->postfix.push_back(PlanToken(std::move(token), 0));
  } else {
    TExpressionCompiler& compiler = Workspace().compiler;
    std::vector<std::string>& effects = compiled->effects;
    const TExpressionCompiler::THooks hooks{
        [&effects](const std::string& assignment) { effects.push_back(assignment); },
        [&effects] { effects.emplace_back(); },
    };
    compiled->valid = compiler.Compile(expression, hooks);
    if (compiled->valid) {
      compiled->postfix.reserve(compiler.Postfix().size());
      for (const TExprToken* token : compiler.Postfix())
        compiled->postfix.push_back(PlanToken(token->text, token->code));
    }
  }
  // Only an outermost evaluation empties the cache: then no compiled
  // expression is in use. A nested one that finds it full keeps its own.
  if (compiled_.size() >= kMaxCompiled) {
    if (nesting_ > 1) {
      uncached = std::move(compiled);
      return uncached.get();
    }
    compiled_.clear();
    for (TRecent& slot : recent_) slot.compiled = nullptr;
  }
  recent.text.assign(expression);
  recent.compiled = compiled_.emplace(expression, std::move(compiled)).first->second.get();
  return recent.compiled;
}

TReturnValue TVelCalculation::Run(const TCompiled& compiled, int depth) {
  if (compiled.single) {
    TReturnValue value = compiled.postfix.empty() ? TReturnValue{} : Resolve(compiled.postfix[0], depth);
    if (value.IsNone()) Report("計算中エラーが発生しました");
    return value;
  }
  TValueStack& stack = Workspace().stack;
  stack.Clear();
  for (const TPlannedToken& token : compiled.postfix) {
    if (!token.code) {
      stack.PushToken(token);
      continue;
    }
    // An operand missing from the stack is kind None, so the operator fails;
    // the operand that is there is still resolved first.
    if (stack.Count() < 2) {
      if (stack.Count() == 1) Resolve(stack.FromTop(0), depth);
      Report("計算式が間違っています。");
      return {};
    }
    if (!Apply(token.code, stack.FromTop(1), stack.FromTop(0), depth)) {
      Report("計算式が間違っています。");
      return {};
    }
    stack.Drop();
  }
  if (stack.Count() != 1) {
    Report("計算式が間違っています。");
    return {};
  }
  TOperand& last = stack.FromTop(0);
  Resolve(last, depth);
  if (last.value.IsNone()) Report("計算中エラーが発生しました。");
  return std::move(last.value);
}

TReturnValue TVelCalculation::GetValue(std::string_view token, int depth) {
  if (token.empty()) return {};
  return Resolve(PlanToken(std::string(token), 0), depth);
}

void TVelCalculation::Resolve(TOperand& operand, int depth) {
  if (!operand.token) return;
  operand.value = Resolve(*operand.token, depth);
  operand.token = nullptr;
}

TReturnValue TVelCalculation::Resolve(const TPlannedToken& token, int depth) {
  const TOperandPlan& plan = token.plan;
  if (plan.literal) return *plan.literal;
  const TElementIndex element = plan.indices.empty() ? TElementIndex{} : EvaluateIndices(plan.indices, depth);
  int index;
  const VariableSpace space = Find(plan.key, depth, index);
  if (space == VariableSpace::None) {
    Report("未定義の変数：", token.text);
    return {};
  }
  return Space(space).GetValue(index, element, false);
}

TElementIndex TVelCalculation::EvaluateIndices(const std::vector<TIndexPlan>& indices, int depth) {
  TElementIndex element{};
  for (size_t i = 0; i < indices.size() && i < element.size(); ++i) {
    element[i] = indices[i].literal ? LiteralIndex(*indices[i].literal) : Calculate(indices[i].text, depth).integer;
  }
  return element;
}

int32_t TVelCalculation::LiteralIndex(int32_t literal) {
  // Counted as the evaluation of the literal's text would be.
  TNesting nesting(*this);
  if (nesting.Exceeded()) {
    if (!limitHit_) Report("計算式が間違っています。");
    limitHit_ = true;
    return 0;
  }
  return literal;
}

VariableSpace TVelCalculation::Find(const TNameKey& key, int depth, int& index) {
  if ((index = GetLocalSpace().IndexOf(key, depth)) >= 0) return VariableSpace::Local;
  if ((index = GetGameSpace().IndexOf(key, 0)) >= 0) return VariableSpace::Game;
  if ((index = GetSystemSpace().IndexOf(key, 0)) >= 0) return VariableSpace::System;
  return VariableSpace::None;
}

bool TVelCalculation::Assign(const TOperandPlan& plan, int depth, const TReturnValue& value) {
  int index;
  const VariableSpace space = Find(plan.key, depth, index);
  if (space == VariableSpace::None) {
    Report("未定義の変数：", plan.name);
    return false;
  }
  return Space(space).SetValue(index, EvaluateIndices(plan.indices, depth), false, value);
}

bool TVelCalculation::Apply(char code, TOperand& leftOperand, TOperand& rightOperand, int depth) {
  // A literal on the right is read where it stands: the operand goes once the operator is done.
  const TPlannedToken* rightToken = rightOperand.token;
  const bool rightLiteral = rightToken && rightToken->plan.literal;
  if (!rightLiteral) Resolve(rightOperand, depth);
  const TReturnValue& right = rightLiteral ? *rightToken->plan.literal : rightOperand.value;
  TReturnValue& left = leftOperand.value;
  if (code == 'h') {
    // The left side must name a variable: a token that is no literal.
    const TPlannedToken* target = leftOperand.token;
    if (!target || target->plan.literal || right.IsNone() || !Assign(target->plan, depth, right)) return false;
    leftOperand.token = nullptr;
    left = TReturnValue{ValueKind::Integer, 1, "1"};
    return true;
  }
  Resolve(leftOperand, depth);
  if (left.IsNone() || right.IsNone()) return false;
  // Integer operations wrap at 32 bits: they run on unsigned values.
  const uint32_t a = static_cast<uint32_t>(left.integer);
  const uint32_t b = static_cast<uint32_t>(right.integer);
  const int32_t x = left.integer;
  const int32_t y = right.integer;
  const ValueKind leftKind = left.kind;
  left.kind = ValueKind::Integer;
  auto set = [&](uint32_t value) { left.integer = static_cast<int32_t>(value); };
  auto compare = [&] {
    if (leftKind == ValueKind::Integer) return x < y ? -1 : (x > y ? 1 : 0);
    return CompareTextNoCase(left.text, right.text);
  };
  if ((code == '8' || code == 'e') &&
      !BudgetAllows(TBudgetKind::ScriptText, static_cast<int64_t>(left.text.size() + right.text.size()))) {
    Report(std::string("the text a + or & makes is ") + kOverBudgetText);
    return false;
  }
  switch (code) {
  case 'a': set(a * b); break;
  // INT32_MIN / -1 overflows: its quotient is INT32_MIN and its remainder 0.
  case 'b': set(y == 0 ? 0 : (y == -1 ? 0 - a : static_cast<uint32_t>(x / y))); break;
  case 'c': set(y == 0 || y == -1 ? 0 : static_cast<uint32_t>(x % y)); break;
  case '8':
    set(a + b);
    left.text += right.text;
    left.kind = leftKind;
    break;
  case '9': set(a - b); break;
  case '2': set(a << (b & 31)); break;
  case '3': set(a >> (b & 31)); break;
  case 'e':
    set(a & b);
    left.text += right.text;
    left.kind = leftKind;
    break;
  case 'd': set(a | b); break;
  case 'f': set(a ^ b); break;
  case '0': set(compare() == 0); break;
  case '1': set(compare() != 0); break;
  case '4': set(compare() <= 0); break;
  case '5': set(compare() >= 0); break;
  case 'i': set(compare() > 0); break;
  case 'j': set(compare() < 0); break;
  case '6':
  case '7':
    if (leftKind != ValueKind::Integer || right.kind != ValueKind::Integer) return false;
    set(code == '6' ? (x == 1 && y == 1) : (x == 1 || y == 1));
    break;
  default: return false;
  }
  return true;
}

VariableSpace TVelCalculation::FindVariableSpace(std::string_view name, int depth, int* index) {
  int found;
  const VariableSpace space = Find(TValue::MakeKey(IndexedBaseName(name)), depth, found);
  if (index) *index = found;
  return space;
}

bool TVelCalculation::DeclareVariable(std::string_view name, std::string_view className, bool reference,
                                      uint16_t permissions, VariableSpace space, int elementKind, int depth) {
  if (space == VariableSpace::None || static_cast<uint8_t>(space) > 3) return false;
  const TOperandPlan plan = PlanVariable(name);
  int found;
  if (Find(plan.key, depth, found) != VariableSpace::None) return false;
  TExtents extents = EvaluateIndices(plan.indices, depth);
  for (size_t i = 0; i < extents.size(); ++i) extents[i] = i < plan.indices.size() ? std::max<int32_t>(extents[i], 1) : 1;
  return Space(space).Declare(plan.key, plan.name, className, reference, permissions, elementKind,
                              space == VariableSpace::Local ? depth : 0, extents);
}

bool TVelCalculation::DeclareVariableOfType(std::string_view name, std::string_view typeWord, VariableSpace space,
                                            int depth) {
  constexpr uint16_t kAll = 255;
  constexpr uint16_t kAllButWrite = 253;
  if (SJISSameText(typeWord, "int")) return DeclareVariable(name, "int", false, kAll, space, 0, depth);
  if (SJISSameText(typeWord, "str")) return DeclareVariable(name, "str", false, kAll, space, 1, depth);
  if (SJISSameText(typeWord, "obj")) return DeclareVariable(name, "obj", true, kAll, space, 2, depth);
  return DeclareVariable(name, typeWord, false, kAllButWrite, space, 2, depth);
}

bool TVelCalculation::AssignVariable(std::string_view name, int depth, const TReturnValue& value) {
  return Assign(PlanVariable(name), depth, value);
}

bool TVelCalculation::AssignInt(std::string_view name, int depth, int32_t value) {
  return AssignVariable(name, depth, TReturnValue::MakeInteger(value));
}

bool TVelCalculation::DeleteVariable(std::string_view name, int depth) {
  const std::string baseName = IndexedBaseName(name);
  int index;
  const VariableSpace space = Find(TValue::MakeKey(baseName), depth, index);
  if (space == VariableSpace::None) return false;
  return Space(space).Delete(baseName, space == VariableSpace::Local ? depth : 0, false);
}

bool TVelCalculation::ResetVariable(std::string_view name, int depth) {
  const std::string baseName = IndexedBaseName(name);
  int index;
  const VariableSpace space = Find(TValue::MakeKey(baseName), depth, index);
  if (space == VariableSpace::None) {
    Report("変数が宣言されていません:", baseName);
    return false;
  }
  return Space(space).ResetVariable(baseName, space == VariableSpace::Local ? depth : 0, false);
}

} // namespace vel
