#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

// One token of an expression: an operand text, or an operator.
struct TExprToken {
  std::string text;  // the operand as written (blanks outside groups dropped)
  char code = 0;     // the operator code, 0 for an operand
};

// Precedence level of an operator code, 1 (tightest) .. 7 (assignment); 0 for none.
int OperatorLevel(char code);

// How deep parenthesised operands may nest inside one expression.
constexpr int kMaxParenNesting = 32;

// Turns an expression into its postfix list. The tokenizer runs "x++" and "x--"
// at once through a hook (the list keeps the bare x). Operators are combined by
// one left-to-right pass per precedence level; an operand in parentheses is
// compiled the same way when it is combined. After the passes the first item is
// the whole expression; anything left beside it is ignored.
class TExpressionCompiler {
public:
  struct THooks {
    // Evaluates the assignment "x=x+1" or "x=x-1" that an increment stands for.
    std::function<void(const std::string& assignment)> increment;
    // Reports parentheses, brackets or quotes that are not closed.
    std::function<void()> unclosed;
  };

  // False when parentheses nest deeper than kMaxParenNesting.
  bool Compile(std::string_view expression, const THooks& hooks);
  // The tokens in evaluation order; valid until the next Compile.
  const std::vector<const TExprToken*>& Postfix() const { return postfix_; }

private:
  // A run of tokens in postfix order, chained through next_; -1 when empty.
  struct TItem {
    int head;
    int tail;
    bool raw;  // a token straight from the tokenizer, not yet combined
  };

  void Tokenize(std::string_view text, const THooks& hooks);
  bool Convert(std::string_view text, const THooks& hooks, int nesting, TItem& result);
  bool Expand(TItem item, const THooks& hooks, int nesting, TItem& expanded);
  void AddToken(std::string text, char code);

  std::vector<TExprToken> tokens_;
  std::vector<int> next_;  // the token after each one in postfix order, -1 at the end
  std::vector<const TExprToken*> postfix_;
};

} // namespace vel
