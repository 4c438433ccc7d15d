#include "script/expression/expression_tokens.h"

#include "base/sjis_text.h"

namespace vel {

namespace {

bool IsOperatorChar(char c) {
  switch (c) {
  case '+': case '-': case '*': case '/': case '%': case '&': case '|':
  case '^': case '>': case '<': case '=': case '!':
    return true;
  default:
    return false;
  }
}

char TwoCharCode(char first, char second) {
  const char pair[3] = {first, second, 0};
  const std::string_view p(pair, 2);
  if (p == "==") return '0';
  if (p == "!=") return '1';
  if (p == "<<") return '2';
  if (p == ">>") return '3';
  if (p == "<=") return '4';
  if (p == ">=") return '5';
  if (p == "&&") return '6';
  if (p == "||") return '7';
  return 0;
}

char OneCharCode(char c) {
  switch (c) {
  case '*': return 'a';
  case '/': return 'b';
  case '%': return 'c';
  case '+': return '8';
  case '-': return '9';
  case '&': return 'e';
  case '|': return 'd';
  case '^': return 'f';
  case '>': return 'i';
  case '<': return 'j';
  case '=': return 'h';
  default: return 0;
  }
}

// A byte that is always part of an operand by itself: not a blank, control
// byte, operator character, quote, parenthesis, bracket or lead byte.
bool IsPlainByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b > ' ' && !IsOperatorChar(c) && c != '"' && c != '(' && c != ')' && c != '[' && c != ']' &&
         !IsSJISLeadByte(b);
}

// The text inside the group that opens `operand`, up to the parenthesis or
// bracket that closes it; what follows the group within the operand is not
// part of it. A group that is never closed (already reported) loses its
// opening and its last character, which usually leaves the expression failing.
std::string_view GroupContent(std::string_view operand) {
  int depth = 0;
  bool quoted = false;
  for (size_t i = 0; i < operand.size(); i += SJISCharSize(operand, i)) {
    const char c = operand[i];
    if (c == '"') {
      quoted = !quoted;
    } else if (quoted) {
      continue;
    } else if (c == '(' || c == '[') {
      ++depth;
    } else if ((c == ')' || c == ']') && --depth == 0) {
      return operand.substr(1, i - 1);
    }
  }
  return operand.size() > 2 ? operand.substr(1, operand.size() - 2) : std::string_view();
}

} // namespace

int OperatorLevel(char code) {
  switch (code) {
  case 'a': case 'b': case 'c': return 1;
  case '8': case '9': return 2;
  case '2': case '3': return 3;
  case 'e': case 'd': case 'f': return 4;
  case '0': case '1': case '4': case '5': case 'i': case 'j': return 5;
  case '6': case '7': return 6;
  case 'h': return 7;
  default: return 0;
  }
}

void TExpressionCompiler::AddToken(std::string text, char code) {
  tokens_.push_back({std::move(text), code});
  next_.push_back(-1);
}

void TExpressionCompiler::Tokenize(std::string_view text, const THooks& hooks) {
  std::string current;
  bool expectOperand = true;
  bool quoted = false;
  int depth = 0;  // not held at 0: a stray closing parenthesis makes it negative
  auto endOperand = [&] {
    if (current.empty()) return;
    AddToken(std::move(current), 0);
    current.clear();
  };
  for (size_t i = 0; i < text.size();) {
    const char c = text[i];
    if (IsPlainByte(c)) {
      const size_t start = i;
      while (i < text.size() && IsPlainByte(text[i])) ++i;
      current.append(text.substr(start, i - start));
      expectOperand = false;
      continue;
    }
    if (SJISCharSize(text, i) == 2) {
      current.append(text.substr(i, 2));
      i += 2;
      expectOperand = false;
      continue;
    }
    ++i;
    if (quoted || c == '"') {
      if (c == '"') {
        quoted = !quoted;
        depth += quoted ? 1 : -1;
      }
      current += c;
      expectOperand = false;
      continue;
    }
    if (c == '(' || c == '[' || c == ')' || c == ']') {
      depth += c == '(' || c == '[' ? 1 : -1;
      current += c;
      expectOperand = false;
      continue;
    }
    if (depth != 0) {
      current += c;
      expectOperand = false;
      continue;
    }
    if (static_cast<unsigned char>(c) < 33) continue;
    if (expectOperand && c == '+') continue;
    if (expectOperand && c == '-') {
      current.assign(1, '-');  // the sign of the following number
      continue;
    }
    const char next = i < text.size() ? text[i] : '\0';
    if ((c == '+' || c == '-') && next == c && !current.empty()) {
      // x++ / x--: the variable changes now and the list keeps the bare name.
      const std::string operand = current;
      endOperand();
      hooks.increment(operand + "=" + operand + (c == '+' ? "+1" : "-1"));
      ++i;
      continue;
    }
    char code = IsOperatorChar(next) ? TwoCharCode(c, next) : 0;
    if (code) ++i;
    else code = OneCharCode(c);
    if (code) {
      endOperand();
      AddToken({}, code);
      expectOperand = true;
      continue;
    }
    current += c;
    expectOperand = false;
  }
  endOperand();
  if (depth != 0) hooks.unclosed();
}

bool TExpressionCompiler::Expand(TItem item, const THooks& hooks, int nesting, TItem& expanded) {
  expanded = item;
  if (!item.raw) return true;
  const TExprToken& token = tokens_[static_cast<size_t>(item.head)];
  if (token.code || token.text.empty() || token.text[0] != '(') return true;
  const std::string content(GroupContent(token.text));
  return Convert(content, hooks, nesting + 1, expanded);
}

bool TExpressionCompiler::Convert(std::string_view text, const THooks& hooks, int nesting, TItem& result) {
  result = {-1, -1, false};
  if (nesting > kMaxParenNesting) return false;
  const size_t first = tokens_.size();
  Tokenize(text, hooks);
  std::vector<TItem> items;
  items.reserve(tokens_.size() - first);
  unsigned levels = 0;  // bit n: an operator of level n occurs
  for (size_t t = first; t < tokens_.size(); ++t) {
    levels |= 1u << OperatorLevel(tokens_[t].code);
    items.push_back({static_cast<int>(t), static_cast<int>(t), true});
  }
  // Each level is one pass that copies the items forward, folding every
  // operator of the level with the item already copied before it and the item
  // after it; an operator first or last in the list stays as it is.
  for (int level = 1; level <= 7; ++level) {
    if (!(levels & (1u << level))) continue;
    size_t kept = 0;
    for (size_t i = 0; i < items.size();) {
      const TItem op = items[i];
      if (kept == 0 || i + 1 >= items.size() || !op.raw ||
          OperatorLevel(tokens_[static_cast<size_t>(op.head)].code) != level) {
        items[kept++] = op;
        ++i;
        continue;
      }
      // left, operator, right become one item: left's tokens, right's, then the operator.
      TItem left;
      TItem right;
      if (!Expand(items[kept - 1], hooks, nesting, left) || !Expand(items[i + 1], hooks, nesting, right)) return false;
      TItem combined{op.head, op.head, false};
      for (const TItem& part : {right, left}) {
        if (part.head < 0) continue;
        next_[static_cast<size_t>(part.tail)] = combined.head;
        combined.head = part.head;
      }
      items[kept - 1] = combined;
      i += 2;
    }
    items.resize(kept);
  }
  // A lone parenthesised expression is expanded too, so "(1+2)" is 3.
  return items.empty() || Expand(items[0], hooks, nesting, result);
}

bool TExpressionCompiler::Compile(std::string_view expression, const THooks& hooks) {
  tokens_.clear();
  next_.clear();
  postfix_.clear();
  TItem root;
  if (!Convert(expression, hooks, 0, root)) return false;
  for (int t = root.head; t >= 0; t = next_[static_cast<size_t>(t)]) postfix_.push_back(&tokens_[static_cast<size_t>(t)]);
  return true;
}

} // namespace vel
