#pragma once
#include "script/expression/return_value.h"
#include "script/expression/variable_store.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// An index expression, and its value when it is a plain integer literal
// ("3", "$1F"), which evaluates to itself without looking at any variable.
struct TIndexPlan {
  std::string text;
  std::optional<int32_t> literal;
};

// How an operand token resolves, worked out once from its text: a literal's
// value, or a variable's name (prepared for lookups) and index expressions.
struct TOperandPlan {
  std::optional<TReturnValue> literal;
  std::string name;                 // without index brackets
  TNameKey key;                     // of the name
  std::vector<TIndexPlan> indices;  // the index expressions, the LAST one first, at most four
};

// A token of a compiled expression: an operator, or an operand with its plan.
struct TPlannedToken {
  std::string text;  // the operand as written
  char code = 0;     // the operator code, 0 for an operand
  TOperandPlan plan;
};

// An integer literal: text starting with "$", "-", "+" or a digit that reads as
// a script integer (ParseScriptInteger).
std::optional<int64_t> IntegerLiteral(std::string_view token);

// A text literal "..." (the content up to the next double quote, "'''"
// standing for one), an integer literal (its low 32 bits, the text as
// written), or else a variable reference.
TOperandPlan PlanOperand(std::string_view token);
// A variable reference "name" or "name[j1, ..., jk]", whatever the text looks like.
TOperandPlan PlanVariable(std::string_view token);

} // namespace vel
