/*
 * Exercises TVelCalculation, the script's expression evaluator. The tests cover operator
 * precedence and wrap-around, and the two parts, integer and text, that every value carries. They
 * also cover assignment, increments applied while tokenising, locals resolved by depth, caps on
 * nesting, evaluations and text size, and the error lines each failure logs. The fixture sends the
 * error log to a temporary folder and declares game variables x, s, t and a[2,3] and the system
 * variable ab. It then sets their values and clears the log, so each test sees only its own lines.
 * Calc evaluates at local depth 0, and Int keeps only the integer part.
 */
#include "base/budget.h"
#include "base/error_log.h"
#include "platform/sjis.h"
#include "script/expression/expression.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

namespace vel {
namespace {

std::string Logged(std::string_view utf8, std::string_view subject = {}) {
  // Builds a log line as the error log holds it: the prefix, the message in the script's encoding,
  // then the subject unchanged.
  return "[ERROR]:" + Sjis(utf8) + std::string(subject);
}

class Expression : public ::testing::Test {
protected:
  void SetUp() override {
    SetErrorLogFolder(dir_.Path());
    ResetErrorLog();
    ASSERT_TRUE(calc_.DeclareVariableOfType("x", "int", VariableSpace::Game, 0));
    ASSERT_TRUE(calc_.DeclareVariableOfType("s", "str", VariableSpace::Game, 0));
    ASSERT_TRUE(calc_.DeclareVariableOfType("t", "str", VariableSpace::Game, 0));
    ASSERT_TRUE(calc_.DeclareVariableOfType("ab", "int", VariableSpace::System, 0));
    // a[2,3] has three columns, so a[1,2] and a[0,5] both reach offset 1*3+2 = 5.
    ASSERT_TRUE(calc_.DeclareVariableOfType("a[2,3]", "int", VariableSpace::Game, 0));
    calc_.GetGameSpace().SetInt("x", 0, false, 5);
    calc_.GetGameSpace().SetStr("s", 0, false, "abc");
    calc_.GetGameSpace().SetStr("t", 0, false, "10");
    calc_.GetSystemSpace().SetInt("ab", 0, false, 42);
    ResetErrorLog();
  }
  void TearDown() override {
    SetErrorLogFolder({});
    ResetErrorLog();
  }

  TReturnValue Calc(std::string_view expression) { return calc_.Calculate(expression, 0); }
  int32_t Int(std::string_view expression) { return Calc(expression).integer; }

  test::TTempDir dir_;
  TVelCalculation calc_;
};

struct IntegerCase {
  const char* expression;
  int32_t expected;
};

TEST_F(Expression, IntegerOperatorsFollowSevenLevelsLeftToRight) {
  const IntegerCase cases[] = {
      {"1+2*3", 7},
      {"(1+2)*3", 9},
      {"((1+2))*(4-2)", 6},
      {"10-2-3", 5},
      {"2*3+4*5", 26},
      {"1+2<<1", 6},       // + binds tighter than <<
      {"2|1&1", 1},        // & | ^ share a level: (2|1)&1
      {"1<2==1", 1},       // comparisons share a level: (1<2)==1
      {"1==1&&2==2", 1},
      {"1<<33", 2},        // shift count taken mod 32
      {"-1>>28", 15},      // unsigned shift
      {"6^3", 5},
      {"7/2", 3},
      {"-7/2", -3},        // truncated toward zero
      {"-7%2", -1},        // remainder keeps the dividend's sign
      {"7%-2", 1},
      {"x*-2", -10},       // a sign after an operator belongs to the number
      {"- 5+1", -4},
      {"+5*2", 10},
      {"2147483647+1", INT32_MIN},
      {"65536*65536", 0},
      {"-2147483648-1", INT32_MAX},
      {"2 && 1", 0},       // true is exactly 1
      {"1 && 1", 1},
      {"2 || 3", 0},
      {"2 || 1", 1},
      {"3 != 4", 1},
      {"3 >= 4", 0},
      {"10 > 9", 1},
      {"$10*1", 16},
      {"0x10*1", 16},
      {"0X1f*1", 31},
      {"-$10", -16},
      {"$FFFFFFFF*1", -1},
      {"(1+2)", 3},        // a lone group is expanded
      {"a b + 1", 43},     // blanks between tokens are dropped: the name ab
      {"a b", 42},
  };
  // Every case must come back with Integer kind as well as the expected number, and none may log.
  for (const auto& c : cases) {
    const TReturnValue value = Calc(c.expression);
    EXPECT_EQ(value.kind, ValueKind::Integer) << c.expression;
    EXPECT_EQ(value.integer, c.expected) << c.expression;
  }
  EXPECT_TRUE(ErrorLogLines().empty());
}

// Long chains over every level: the passes fold them as the usual precedence
// rules with left-to-right grouping do, checked against a reference that
// groups by those rules and lets the engine work out each single operation.
TEST_F(Expression, LongChainsGroupByLevelThenLeftToRight) {
  const char* const ops[] = {"*", "/", "%", "+", "-", "<<", ">>", "&", "|", "^",
                             "==", "!=", "<=", ">=", "<", ">", "&&", "||"};
  // Splits each group's names on spaces. A lower level binds tighter, and an unknown operator gets
  // 0.
  const auto level = [](std::string_view op) {
    for (const auto& [names, n] : std::initializer_list<std::pair<std::string_view, int>>{
             {"* / %", 1}, {"+ -", 2}, {"<< >>", 3}, {"& | ^", 4}, {"== != <= >= < >", 5}, {"&& ||", 6}})
      for (size_t at = 0; at <= names.size();) {
        const size_t end = std::min(names.find(' ', at), names.size());
        if (names.substr(at, end - at) == op) return n;
        at = end + 1;
      }
    return 0;
  };
  uint32_t seed = 12345;
  // A fixed-seed linear congruential generator, so every run builds the same chains. next(n) takes
  // the bits above the low eight, reduced into 0 to n-1.
  const auto next = [&seed](uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  for (const int terms : {2, 3, 5, 17, 64, 400, 3000}) {
    for (int round = 0; round < 8; ++round) {
      // Operands are 1 to 9, so no literal needs a sign.
      std::vector<int32_t> values{static_cast<int32_t>(next(9) + 1)};
      std::vector<std::string> chainOps;
      std::string text = std::to_string(values[0]);
      for (int i = 1; i < terms; ++i) {
        chainOps.emplace_back(ops[next(std::size(ops))]);
        values.push_back(static_cast<int32_t>(next(9) + 1));
        text += chainOps.back() + std::to_string(values.back());
      }
      // Operator precedence parsing, each fold done by the engine on two literals.
      std::vector<int32_t> operands{values[0]};
      std::vector<std::string> pending;
      const auto fold = [&] {
        const int32_t right = operands.back();
        operands.pop_back();
        // Each single operation is evaluated by the engine on two literals, so the reference
        // relies on the engine only for that step.
        operands.back() = Int(std::to_string(operands.back()) + pending.back() + std::to_string(right));
        pending.pop_back();
      };
      for (size_t i = 0; i < chainOps.size(); ++i) {
        while (!pending.empty() && level(pending.back()) <= level(chainOps[i])) fold();
        pending.push_back(chainOps[i]);
        operands.push_back(values[i + 1]);
      }
      while (!pending.empty()) fold();
      // Only the first 80 characters go into the failure message, since chains run to 3000 terms.
      EXPECT_EQ(Int(text), operands[0]) << text.substr(0, 80);
    }
  }
  EXPECT_TRUE(ErrorLogLines().empty());
}

TEST_F(Expression, AGroupIsTheTextInsideItsMatchingParentheses) {
  // What follows a group within its operand is not part of the group.
  const IntegerCase cases[] = {
      {"(1)x+2", 3},
      {"(2)(3)*2", 4},
      {"((1)+2)x*2", 6},
      {"(a[1,(2)])y+1", 1},
      {"(\")\"+1)+0", 1},
  };
  // Text after a group's closing parenthesis within the same operand is dropped: "(2)(3)*2" is 2*2
  // = 4. A ")" inside quotes does not close the group.
  for (const IntegerCase& c : cases) EXPECT_EQ(Int(c.expression), c.expected) << c.expression;
  EXPECT_EQ(ErrorLogLines(), std::vector<std::string>{});
}

TEST_F(Expression, DivisionByZeroAndTheOverflowingQuotientGiveDefinedResults) {
  const IntegerCase cases[] = {
      {"7/0", 0},
      {"7%0", 0},
      {"-2147483648/-1", INT32_MIN},
      {"-2147483648%-1", 0},
      {"-2147483648*-1", INT32_MIN},
  };
  // Division and remainder by zero give 0. INT32_MIN divided by -1, or multiplied by -1, wraps
  // back to INT32_MIN.
  for (const auto& c : cases) EXPECT_EQ(Int(c.expression), c.expected) << c.expression;
}

struct ValueCase {
  const char* expression;
  ValueKind kind;
  int32_t integer;
  const char* text;
};

TEST_F(Expression, ValuesCarryBothPartsAndConcatenationKeepsTheLeftKind) {
  const ValueCase cases[] = {
      {"1+2", ValueKind::Integer, 3, "12"},
      {"3*2", ValueKind::Integer, 6, "3"},
      {"3&6", ValueKind::Integer, 2, "36"},
      {"\"a\"+1", ValueKind::Text, 1, "a1"},
      {"s+\"d\"", ValueKind::Text, 0, "abcd"},
      {"s&\"d\"", ValueKind::Text, 0, "abcd"},
      {"s-1", ValueKind::Integer, -1, "abc"},
      {"\"12\"", ValueKind::Text, 12, "12"},
      {"\"$1f\"", ValueKind::Text, 31, "$1f"},
      {"\"x'''y\"z", ValueKind::Text, 0, "x\"y"},
      {"\"a+b\"", ValueKind::Text, 0, "a+b"},
      {"0x10", ValueKind::Integer, 16, "0x10"},
      {"$10", ValueKind::Integer, 16, "$10"},
      {"t", ValueKind::Text, 10, "10"},
      {"x", ValueKind::Integer, 5, "5"},
      {"99999999999", ValueKind::Integer, 1215752191, "99999999999"},  // low 32 bits
      {"1==1", ValueKind::Integer, 1, "1"},
      {"5>3", ValueKind::Integer, 1, "5"},
      // A group's value keeps the text of its left operand too, so joining it
      // to a text joins that text, not the number worked out.
      {"\"a\"+(5-2)+\"b\"+(9-1)", ValueKind::Text, 11, "a5b9"},
      {"\"x\"+(x-2)", ValueKind::Text, 3, "x5"},
      {"\"x\"+(3*4)", ValueKind::Text, 12, "x3"},
      {"\"x\"+(7/2)", ValueKind::Text, 3, "x7"},
      {"\"x\"+(7%2)", ValueKind::Text, 1, "x7"},
      {"\"x\"+(3>2)", ValueKind::Text, 1, "x3"},
      {"\"x\"+(2==2)", ValueKind::Text, 1, "x2"},
      {"\"x\"+(1+2)", ValueKind::Text, 3, "x12"},
      {"\"x\"+(1&3)", ValueKind::Text, 1, "x13"},
      {"\"x\"+(1<<3)", ValueKind::Text, 8, "x1"},
      {"\"x\"+(-7)", ValueKind::Text, -7, "x-7"},
      {"(5-2)+\"b\"", ValueKind::Integer, 3, "5b"},
  };
  // With + and &, the text part joins the two texts ("1+2" gives "12"); other operators keep the
  // left text ("3*2" gives "3"). The result has the left operand's kind only when it joins. "s-1"
  // is Integer -1 with text "abc".
  for (const auto& c : cases) {
    const TReturnValue value = Calc(c.expression);
    EXPECT_EQ(value.kind, c.kind) << c.expression;
    EXPECT_EQ(value.integer, c.integer) << c.expression;
    EXPECT_EQ(value.text, c.text) << c.expression;
  }
}

TEST_F(Expression, TheLeftOperandsKindDecidesBetweenTextAndIntegerComparison) {
  const IntegerCase cases[] = {
      {"10 > 9", 1},
      {"\"10\" > \"9\"", 0},    // text on the left: texts compare
      {"10 > \"9\"", 1},        // integer on the left: integers compare
      {"t > 9", 0},             // a text variable compares with the number's text
      {"t == 10", 1},
      {"t == 010", 0},
      {"\"abc\" == \"ABC\"", 1},
      {"\"abc\" < \"ABD\"", 1},
      {"s != \"ABC\"", 0},
  };
  // With text on the left, the comparison is of texts, by bytes and ignoring case: "10" is below
  // "9", and "t" compared with 010 sees "10" against "010".
  for (const auto& c : cases) EXPECT_EQ(Int(c.expression), c.expected) << c.expression;
}

TEST_F(Expression, AssignmentStoresThePartTheElementKindTakes) {
  // A successful assignment answers 1. An integer element stores the integer part ("77" stores
  // 77), and a text element stores the text part ("3*2" stores "3").
  EXPECT_EQ(Int("x = 3 + 4 * 2"), 1);
  EXPECT_EQ(Int("x"), 11);
  EXPECT_EQ(Int("s = 1+2"), 1);
  EXPECT_EQ(Calc("s").text, "12");
  EXPECT_EQ(Int("s = 3*2"), 1);
  EXPECT_EQ(Calc("s").text, "3");
  EXPECT_EQ(Int("x = \"77\""), 1);
  EXPECT_EQ(Int("x"), 77);
  EXPECT_EQ(Int("a[1,2] = x + 1"), 1);
  EXPECT_EQ(Int("a[1, 2]"), 78);
  EXPECT_EQ(Int("a[0,5]"), 78);  // the same offset
  EXPECT_TRUE(ErrorLogLines().empty());
}

TEST_F(Expression, ChainedAssignmentAssignsOnceThenFails) {
  calc_.AssignInt("x", 0, 9);
  EXPECT_TRUE(calc_.DeclareVariableOfType("y", "int", VariableSpace::Game, 0));
  // y takes 9, x's old value, and the remaining "= 1" then fails: the result is None and one error
  // is logged.
  const TReturnValue value = Calc("y = x = 1");
  EXPECT_TRUE(value.IsNone());
  EXPECT_EQ(Int("y"), 9);
  EXPECT_EQ(ErrorLogLines(), std::vector<std::string>{Logged("計算式が間違っています。")});
}

TEST_F(Expression, IncrementsChangeTheVariableWhileTokenising) {
  // The increment is applied while tokenising, so x++ answers the new value, 6. Signs before an
  // operand are dropped, so "++x" leaves x at 6.
  EXPECT_EQ(Int("x++"), 6);
  EXPECT_EQ(Int("x"), 6);
  EXPECT_EQ(Int("++x"), 6);  // before an operand the signs are dropped
  EXPECT_EQ(Int("x-- * 10"), 50);
  EXPECT_EQ(Int("x"), 5);
  EXPECT_EQ(Int("a[0, 4]++ + 10"), 11);
  EXPECT_EQ(Int("a[0,4]"), 1);
  EXPECT_TRUE(ErrorLogLines().empty());
}

TEST_F(Expression, AKeptExpressionRunsItsIncrementsAndReportsAtEveryEvaluation) {
  // The compiled form is reused, but its increment runs again at each evaluation: 6, 7, 8.
  for (int32_t expected : {6, 7, 8}) EXPECT_EQ(Int("x++"), expected);
  EXPECT_EQ(Int("x"), 8);
  EXPECT_TRUE(ErrorLogLines().empty());

  // An increment, then a group left open: both again at the second evaluation.
  const std::vector<std::string> once = {Logged("カッコが正しく閉じられていません"),
                                         Logged("計算式が間違っています。")};
  // Both evaluations take x down by one (8 to 6), and each logs the same two lines, four in all.
  for (int i = 1; i <= 2; ++i) EXPECT_TRUE(Calc("x-- + (1").IsNone());
  EXPECT_EQ(Int("x"), 6);
  std::vector<std::string> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(ErrorLogLines(), twice);

  // A text nested too deeply never compiles; its increment still runs each time.
  ResetErrorLog();
  const std::string deep = "x++ + " + std::string(40, '(') + "1" + std::string(40, ')');
  // The 40-deep text fails every time with the general error alone, yet x still rises from 6 to 8.
  for (int i = 1; i <= 2; ++i) EXPECT_TRUE(Calc(deep).IsNone());
  EXPECT_EQ(Int("x"), 8);
  EXPECT_EQ(ErrorLogLines(), std::vector<std::string>(2, Logged("計算式が間違っています。")));

  // The increment reaches the locals of the depth it is evaluated at.
  ASSERT_TRUE(calc_.DeclareVariableOfType("v", "int", VariableSpace::Local, 1));
  ASSERT_TRUE(calc_.DeclareVariableOfType("v", "int", VariableSpace::Local, 2));
  // Depth 1 and depth 2 each hold their own v: one increment gives 1, and two give 2.
  calc_.Calculate("v++", 1);
  calc_.Calculate("v++", 2);
  calc_.Calculate("v++", 2);
  EXPECT_EQ(calc_.Calculate("v", 1).integer, 1);
  EXPECT_EQ(calc_.Calculate("v", 2).integer, 2);
}

TEST_F(Expression, ResultsHoldWhileTheKeptTextsTurnOver) {
  // Each text and both index texts in it are new: far more than are kept, so
  // the store of compiled texts fills up, also in the middle of an evaluation.
  calc_.GetGameSpace().SetInt("a", 0, false, 100, {1, 0, 0, 0});
  for (int i = 0; i < 3000; ++i) {
    const std::string n = std::to_string(i);
    // Every i makes new expression and index texts, so results must stay right while the store of
    // compiled texts evicts entries. The index works out to [0, 1] for every i.
    EXPECT_EQ(Int("a[" + n + " - " + n + ", " + n + " - " + n + " + 1] + " + n), 100 + i) << i;
  }
  EXPECT_TRUE(ErrorLogLines().empty());
}

TEST_F(Expression, LiteralIndicesReadAndCountLikeAnyOther) {
  calc_.GetGameSpace().SetInt("a", 0, false, 7, {2, 1, 0, 0});
  for (const char* name : {"a[1,2]", "a[ 1 , 2 ]", "a[1,$2]", "a[1,0x2]", "a[$1,+2]", "a[1,3-1]"})
    EXPECT_EQ(Int(name), 7) << name;

  // Each index is one evaluation of the 4096 one outermost evaluation may start.
  const auto sum = [](int terms) {
    std::string text = "a[1,2]";
    for (int i = 1; i < terms; ++i) text += "+a[1,2]";
    return text;
  };
  // Each term has two index evaluations. 2047 terms make 4094, and with the outermost one 4095,
  // within 4096; 2048 terms make 4097 and fail.
  EXPECT_EQ(Int(sum(2047)), 7 * 2047);
  EXPECT_TRUE(ErrorLogLines().empty());
  EXPECT_TRUE(Calc(sum(2048)).IsNone());
  EXPECT_EQ(ErrorLogLines(), std::vector<std::string>{Logged("計算式が間違っています。")});
}

struct ErrorCase {
  const char* expression;
  std::vector<std::string> errors;
};

TEST_F(Expression, FailuresYieldNoneAndTheirMessages) {
  const std::string undefined = "未定義の変数：";
  const std::vector<ErrorCase> cases = {
      {"1a", {Logged(undefined, "1a"), Logged("計算中エラーが発生しました")}},
      {"nope[1, 2]", {Logged(undefined, "nope[1, 2]"), Logged("計算中エラーが発生しました")}},
      {"nope + 1", {Logged(undefined, "nope"), Logged("計算式が間違っています。")}},
      {"nope[2] = 1", {Logged(undefined, "nope"), Logged("計算式が間違っています。")}},
      {"5 = 1", {Logged("計算式が間違っています。")}},
      {"\"s\" = 1", {Logged("計算式が間違っています。")}},
      {"\"1\" && 1", {Logged("計算式が間違っています。")}},
      {"* 2", {Logged("計算式が間違っています。")}},
      {"1+(2", {Logged("カッコが正しく閉じられていません"), Logged("計算式が間違っています。")}},
      {"()", {Logged("計算式が間違っています。")}},
      {"a[2,0]", {Logged("範囲外の配列を読み込もうとしました:", "a"), Logged("計算中エラーが発生しました")}},
      {"a[6] = 1", {Logged("範囲外の配列に書き込もうとしました:", "a"), Logged("計算式が間違っています。")}},
      {"a[-1]+0", {Logged("範囲外の配列を読み込もうとしました:", "a"), Logged("計算式が間違っています。")}},
  };
  // Each failing expression must give None and exactly its listed lines, in order; the log is
  // reset per case.
  for (const auto& c : cases) {
    ResetErrorLog();
    EXPECT_TRUE(Calc(c.expression).IsNone()) << c.expression;
    EXPECT_EQ(ErrorLogLines(), c.errors) << c.expression;
  }
  ResetErrorLog();
  EXPECT_TRUE(Calc("").IsNone());
  // The empty expression logs nothing. With reporting off, an unknown name and an out-of-range
  // read give None without a line.
  calc_.SetErrorReport(false);
  EXPECT_TRUE(Calc("nope").IsNone());
  EXPECT_TRUE(Calc("a[9]").IsNone());
  EXPECT_TRUE(ErrorLogLines().empty());
}

TEST_F(Expression, PathologicalNestingFailsInsteadOfExhaustingTheStack) {
  const std::string deepGroups = std::string(5000, '(') + "1" + std::string(5000, ')') + "+1";
  std::string deepIndex = "x";
  for (int i = 0; i < 5000; ++i) deepIndex = "a[" + deepIndex + "]";
  // Each level evaluates its inner increment twice: 2^n evaluations unbounded.
  std::string doubling = "x";
  for (int i = 0; i < 40; ++i) doubling = "a[0," + doubling + "++]";
  // 5000-deep groups, 5000 nested indices and 40 doubling levels must each fail with a logged line
  // rather than recurse without bound. The evaluation cap also limits the 2^40 evaluations of the
  // doubling case.
  for (const auto& expression : {deepGroups, deepIndex, doubling + "++"}) {
    ResetErrorLog();
    EXPECT_TRUE(Calc(expression).IsNone());
    EXPECT_FALSE(ErrorLogLines().empty());
  }
}

TEST_F(Expression, IncrementsInsideNestedIndicesStayInTheirOwnWorkspace) {
  // The inner increment starts an evaluation two levels deeper than any before it.
  struct Case {
    const char* expression;
    int32_t value;
    const char* x;
  };
  const Case cases[] = {
      {"a[a[x--]++,x--]", 0, "1"},
      {"[[x--]++,x--]", 0, "2"},
  };
  for (const Case& c : cases) {
    // A fresh calculator per case, so x starts at 5 each time. Reporting is off, and only the
    // result and x's text are checked.
    TVelCalculation calc;
    ASSERT_TRUE(calc.DeclareVariableOfType("x", "int", VariableSpace::Game, 0));
    ASSERT_TRUE(calc.DeclareVariableOfType("a[2,3]", "int", VariableSpace::Game, 0));
    calc.GetGameSpace().SetInt("x", 0, false, 5);
    calc.SetErrorReport(false);
    EXPECT_EQ(calc.Calculate(c.expression, 0).integer, c.value) << c.expression;
    EXPECT_EQ(calc.Calculate("x", 0).text, c.x) << c.expression;
  }
}

TEST_F(Expression, RunawayConcatenationFailsAtTheTextCap) {
  calc_.GetGameSpace().SetStr("s", 0, false, "x");
  int doublings = 0;
  while (Int("s = s + s") == 1) ++doublings;
  EXPECT_EQ(doublings, 20);
  EXPECT_EQ(Calc("s").text.size(), size_t(kScriptTextBudgetBytes));
  EXPECT_EQ(ErrorLogLines(), (std::vector<std::string>{Logged("the text a + or & makes is over the memory budget"),
                                                       Logged("計算式が間違っています。")}));
}

TEST_F(Expression, GetValueResolvesOneTokenAndLocalsShadowByDepth) {
  // "$20" is hex, 32. Depth 0 has no local v, so reading it there gives None.
  EXPECT_EQ(calc_.GetValue("$20", 0).integer, 32);
  EXPECT_EQ(calc_.GetValue("x", 0).integer, 5);
  EXPECT_TRUE(calc_.DeclareVariableOfType("v", "int", VariableSpace::Local, 1));
  EXPECT_TRUE(calc_.DeclareVariableOfType("v", "str", VariableSpace::Local, 2));  // not visible from 2
  EXPECT_EQ(calc_.Calculate("v = 7", 1).integer, 1);
  EXPECT_EQ(calc_.Calculate("v = 8", 2).integer, 1);
  EXPECT_EQ(calc_.Calculate("v", 1).integer, 7);
  EXPECT_EQ(calc_.Calculate("v", 2).text, "8");
  EXPECT_TRUE(calc_.Calculate("v", 0).IsNone());
}

} // namespace
} // namespace vel
