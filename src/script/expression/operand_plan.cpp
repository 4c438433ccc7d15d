/*
 * Works out once, from an operand token's text, how it will be evaluated. PlanOperand tries a
 * quoted text literal, then an integer literal, and otherwise hands the token to PlanVariable,
 * which splits "name[...]" into the name, its lookup key and its index expressions. Any index that
 * is a plain integer literal gets its value here.
 */
#include "script/expression/operand_plan.h"

#include "script/reader/split_arguments.h"

namespace vel {

namespace {

TReturnValue TextLiteral(std::string_view token) {
  // Drops the opening quote and stops at the next one; without a closing quote, find gives npos
  // and everything after the opening quote is kept.
  std::string_view content = token.substr(1);
  content = content.substr(0, content.find('"'));
  std::string text;
  text.reserve(content.size());
  for (size_t i = 0; i < content.size();) {
    // Three single quotes make one double quote, so the content a'''b becomes a"b.
    if (content.compare(i, 3, "'''") == 0) {
      text += '"';
      i += 3;
    } else {
      text += content[i++];
    }
  }
  return TReturnValue::MakeText(std::move(text));
}

// A text without blanks, control bytes, operators or parentheses that reads as
// an integer literal: the expression evaluator takes it as one operand, that literal.
std::optional<int32_t> PlainIntegerLiteral(std::string_view text) {
  for (const char c : text) {
    // Rejects any index containing an operator or blank, so "1+2" stays an expression while "$1F"
    // can become a literal.
    if (static_cast<unsigned char>(c) < 33 || std::string_view("+-*/%&|^><=!()").find(c) != std::string_view::npos)
      return std::nullopt;
  }
  const auto number = IntegerLiteral(text);
  if (!number) return std::nullopt;
  // Keeps the low 32 bits, so "$FFFFFFFF" reads as 4294967295 and is stored as -1.
  return static_cast<int32_t>(static_cast<uint32_t>(*number));
}

} // namespace

std::optional<int64_t> IntegerLiteral(std::string_view token) {
  if (token.empty()) return std::nullopt;
  const char c = token[0];
  if (c != '$' && c != '-' && c != '+' && !(c >= '0' && c <= '9')) return std::nullopt;
  return ParseScriptInteger(token);
}

TOperandPlan PlanVariable(std::string_view token) {
  TOperandPlan plan;
  if (token.empty() || token.back() != ']') {
    plan.name = token;
    plan.key = TValue::MakeKey(plan.name);
    return plan;
  }
  auto items = ParseIndexedName(token, ',');
  if (!items.empty()) plan.name = std::move(items[0]);
  // Walks the items from last to second, so name[a, b] gives {b, a}; with more than four indices
  // only the last four written are kept.
  for (size_t i = items.size(); i-- > 1 && plan.indices.size() < 4;) {
    const std::optional<int32_t> literal = PlainIntegerLiteral(items[i]);
    plan.indices.push_back({std::move(items[i]), literal});
  }
  plan.key = TValue::MakeKey(plan.name);
  return plan;
}

TOperandPlan PlanOperand(std::string_view token) {
  TOperandPlan plan;
  if (!token.empty() && token[0] == '"') {
    plan.literal = TextLiteral(token);
  } else if (const auto number = IntegerLiteral(token)) {
    plan.literal = TReturnValue{ValueKind::Integer, static_cast<int32_t>(static_cast<uint32_t>(*number)),
                                std::string(token)};
  } else {
    plan = PlanVariable(token);
  }
  return plan;
}

} // namespace vel
