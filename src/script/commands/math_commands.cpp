#include "base/saturate.h"
#include "base/table_math.h"
#include "script/commands/command_handlers.h"
#include "script/commands/command_support.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vel {

namespace {

int32_t ScriptArcTan(int32_t x, int32_t y) {
  // The table angle (1024ths of a turn, the positive x axis being 1024 or 0)
  // in thousandths of a radian, 0 .. 6277, as the other angle commands take them.
  const int32_t turn = TableArcTan2(x, y) % 1024;
  return NearestInt32(turn * 2000.0L * std::numbers::pi_v<long double> / 1024.0L);
}

} // namespace

constexpr std::string_view kMathWords[] = {
    "abs", "sqr", "sqrt", "pow", "sin", "cos", "tan", "atan", "rnd", "min", "max"};

TCommandWords MathCommandWords() { return kMathWords; }

bool DoMathCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom&) {
  if (!KnowsCommand(kMathWords, code)) return false;
  const auto item = [&](size_t n) { return EvalInt(script, ArgumentItem(arguments, n)); };
  const auto answer = [&](int32_t value) { AnswerInts(script, {value}); };
  // Every integer result goes through 64 bits or extended precision and is
  // held within the int32 range; an undefined one (NaN) is 0.
  switch (code) {
  case CommandCodeOf("abs"):
    answer(SaturateToInt32(std::abs(int64_t{item(1)})));
    return true;
  case CommandCodeOf("sqr"): {
    const int64_t x = item(1);
    answer(SaturateToInt32(x * x));
    return true;
  }
  case CommandCodeOf("sqrt"):
    answer(NearestInt32(std::sqrt(static_cast<long double>(item(1)))));
    return true;
  case CommandCodeOf("pow"): {
    const long double x = item(1);
    const long double y = item(2);
    answer(NearestInt32(std::pow(x, y)));
    return true;
  }
  case CommandCodeOf("sin"):
    answer(NearestInt32(1000.0L * FastSin(static_cast<float>(item(1)) / 1000.0f)));
    return true;
  case CommandCodeOf("cos"):
    answer(NearestInt32(1000.0L * FastNegCos(static_cast<float>(item(1)) / 1000.0f)));
    return true;
  case CommandCodeOf("tan"):
    answer(NearestInt32(1000.0L * std::tan(static_cast<long double>(item(1)) / 1000.0L)));
    return true;
  case CommandCodeOf("atan"):
    answer(ScriptArcTan(item(1), item(2)));
    return true;
  case CommandCodeOf("rnd"):
    answer(TableRandom(ArgumentItem(arguments, 1).empty() ? 0xFFFFFF : item(1)));
    return true;
  case CommandCodeOf("min"):
  case CommandCodeOf("max"): {
    // Every argument given takes part; none gives 0.
    bool any = false;
    int32_t result = 0;
    for (size_t n = 1; n < arguments.size(); ++n) {
      if (arguments[n].empty()) continue;
      const int32_t value = item(n);
      result = !any ? value : code == CommandCodeOf("min") ? std::min(result, value) : std::max(result, value);
      any = true;
    }
    answer(result);
    return true;
  }
  default:
    return false;
  }
}

} // namespace vel
