/*
 * Implements the variable commands (declare, delete, reset, evaluate, scope, swap, object lookup,
 * existence tests) and the commands that link a script with its host script. DoVariableCommand and
 * DoScriptLinkCommand each check the code against their own word table first and return false for
 * codes they do not own. A caller can therefore try several handlers in turn. Answers go into the
 * result variables after ClearResults.
 */
#include "objects/object_manager.h"
#include "script/commands/command_handlers.h"
#include "script/commands/command_support.h"

namespace vel {

namespace {

// Runs `action` on every non-empty argument.
template <typename Action>
void ForEachArgument(const TArgumentList& arguments, size_t first, Action action) {
  // Arguments before `first` are left out; callers pass 1, or 2 when argument 1 is not a name.
  for (size_t i = first; i < arguments.size(); ++i)
    if (!arguments[i].empty()) action(arguments[i]);
}

void Declare(TVelScript& script, const TArgumentList& arguments, VariableSpace space) {
  // Argument 1 is the type word. Every non-empty argument from 2 on is a name declared with that
  // type at the current routine depth.
  const std::string& typeWord = ArgumentItem(arguments, 1);
  ForEachArgument(arguments, 2, [&](const std::string& name) {
    script.Calculation().DeclareVariableOfType(name, typeWord, space, script.RoutineDepth());
  });
}

void Scope(TVelScript& script, const TArgumentList& arguments) {
  TScriptRoutine& routine = script.CurrentRoutine();
  // The scope is emptied before it is refilled. Accepted objects fill slots in order, rejected
  // arguments take no slot, and anything past routine.Scope.size() is logged and dropped.
  routine.ClearScope();
  size_t slot = 0;
  ForEachArgument(arguments, 1, [&](const std::string& argument) {
    const TReturnValue value = script.Evaluate(argument);
    if (value.kind != ValueKind::Object)
      LogScriptError("オブジェクト型以外の変数はスコープ出来ません：", argument);
    else if (slot >= routine.Scope.size())
      LogScriptError("スコープに指定できるオブジェクトは16個までです：", argument);
    else
      routine.Scope[slot++] = value.text;
  });
}

void Swap(TVelScript& script, const std::string& a, const std::string& b) {
  const TReturnValue first = script.Evaluate(a);
  const TReturnValue second = script.Evaluate(b);
  // Both values are evaluated before anything changes, so the second assignment uses the value
  // taken before the first assignment.
  if (first.kind != second.kind) {
    LogScriptError("型が異なります:", a);
    return;
  }
  // Objects are exchanged through SwapObjects instead of by reassigning the variables. A missing
  // object or a failed swap is logged.
  if (first.kind == ValueKind::Object) {
    TVelObjectDataCustom* objectA = script.OwnerObjects().Find(first.text);
    TVelObjectDataCustom* objectB = script.OwnerObjects().Find(second.text);
    if (!objectA || !objectB || !SwapObjects(*objectA, *objectB))
      LogScriptError("オブジェクトのスワップに失敗しました:", a + "/" + b);
    return;
  }
  // Each variable gets the other's earlier value: a=1, b=2 becomes a=2, b=1.
  script.Calculation().AssignVariable(a, script.RoutineDepth(), second);
  script.Calculation().AssignVariable(b, script.RoutineDepth(), first);
}

// The object name held by the variable a text names, or nothing.
std::optional<std::string> FindObjectVariable(TVelScript& script, const std::string& name) {
  TVelCalculation& calculation = script.Calculation();
  // An undeclared name yields nothing without a value lookup.
  if (calculation.FindVariableSpace(name, script.RoutineDepth()) == VariableSpace::None) return std::nullopt;
  const TReturnValue value = calculation.GetValue(name, script.RoutineDepth());
  if (value.kind != ValueKind::Object) return std::nullopt;
  return value.text;
}

// The answers of the existence tests.
std::optional<int32_t> ExistenceTest(TVelScript& script, int32_t code, const TArgumentList& arguments) {
  const std::string& argument = ArgumentItem(arguments, 1);
  // Each answer is a bool that becomes 1 or 0. fexs counts a file as present when the resolver
  // returns a non-empty path, and lexs counts a label as present when the reader finds it at index
  // 0 or above. Any other code yields nothing.
  switch (code) {
  case CommandCodeOf("vexs"):
    return script.Calculation().FindVariableSpace(EvalText(script, argument), script.RoutineDepth()) !=
           VariableSpace::None;
  case CommandCodeOf("fexs"):
    return !script.Path().Resolve(EvalText(script, argument), false).empty();
  case CommandCodeOf("lexs"):
    return script.Reader().FindLabel(script.ArgumentLabel(argument)) >= 0;
  default:
    return std::nullopt;
  }
}

} // namespace

// KnowsCommand checks a code against these words before the switch runs.
constexpr std::string_view kVariableWords[] = {
    "var", "gvar", "svar", "del", "init", "cal", "scp", "swap", "fobj", "vexs", "fexs", "lexs"};

TCommandWords VariableCommandWords() { return kVariableWords; }

bool DoVariableCommand(TVelScript& script, int32_t code, TArgumentList& arguments) {
  if (!KnowsCommand(kVariableWords, code)) return false;
  TVelCalculation& calculation = script.Calculation();
  const int depth = script.RoutineDepth();
  switch (code) {
  case CommandCodeOf("var"):
    Declare(script, arguments, VariableSpace::Local);
    return true;
  case CommandCodeOf("gvar"):
    Declare(script, arguments, VariableSpace::Game);
    return true;
  case CommandCodeOf("svar"):
    Declare(script, arguments, VariableSpace::System);
    return true;
  case CommandCodeOf("del"):
    ForEachArgument(arguments, 1, [&](const std::string& name) { calculation.DeleteVariable(name, depth); });
    return true;
  case CommandCodeOf("init"):
    ForEachArgument(arguments, 1, [&](const std::string& name) { calculation.ResetVariable(name, depth); });
    return true;
  case CommandCodeOf("cal"):
    ForEachArgument(arguments, 1, [&](const std::string& expression) {
      if (script.Evaluate(expression).IsNone()) LogScriptError("計算に失敗しました：", expression);
    });
    return true;
  case CommandCodeOf("scp"):
    Scope(script, arguments);
    return true;
  case CommandCodeOf("swap"):
    Swap(script, ArgumentItem(arguments, 1), ArgumentItem(arguments, 2));
    return true;
  case CommandCodeOf("fobj"): {
    // The name text is evaluated before the lookup. The results are cleared even on a miss, so a
    // miss leaves ResultObj unset.
    const std::optional<std::string> object = FindObjectVariable(script, EvalText(script, ArgumentItem(arguments, 1)));
    ClearResults(script);
    if (object) script.SetObjVariable("ResultObj", 0, *object);
    return true;
  }
  default:
    break;
  }
  // Only vexs, fexs and lexs get here with an answer. Their 1 or 0 goes to integer result 0.
  if (const auto answer = ExistenceTest(script, code, arguments)) {
    ClearResults(script);
    SetResultInt(script, 0, *answer);
    return true;
  }
  return false;
}

constexpr std::string_view kScriptLinkWords[] = {"thrd", "srct", "vget", "vset", "dout", "dbrk", "ddlg"};

TCommandWords ScriptLinkCommandWords() { return kScriptLinkWords; }

bool DoScriptLinkCommand(TVelScript& script, int32_t code, TArgumentList& arguments) {
  if (!KnowsCommand(kScriptLinkWords, code)) return false;
  switch (code) {
  case CommandCodeOf("thrd"): {
    const int32_t target = EvalInt(script, ArgumentItem(arguments, 1));
    const std::string& labelArgument = ArgumentItem(arguments, 2);
    // An empty label argument passes an empty label without resolving one. Target 0 requests the
    // game script, 1 the custom script, and any other target does nothing.
    const std::string label = labelArgument.empty() ? std::string() : script.ArgumentLabel(labelArgument);
    if (target == 0) script.SetSystemRequest(ScriptRequest::GameScript, label);
    else if (target == 1) script.SetSystemRequest(ScriptRequest::Custom, label);
    return true;
  }
  case CommandCodeOf("srct"):
    script.SetUseHost(EvalInt(script, ArgumentItem(arguments, 1)));
    return true;
  case CommandCodeOf("vget"): {
    // vget evaluates argument 2 in the host and stores it in this script's variable. vset does the
    // reverse: it evaluates here and assigns in the host at the host's routine depth.
    const TReturnValue value = script.GetHost().Evaluate(ArgumentItem(arguments, 2));
    script.Calculation().AssignVariable(ArgumentItem(arguments, 1), script.RoutineDepth(), value);
    return true;
  }
  case CommandCodeOf("vset"): {
    TVelScript& host = script.GetHost();
    const TReturnValue value = script.Evaluate(ArgumentItem(arguments, 2));
    host.Calculation().AssignVariable(ArgumentItem(arguments, 1), host.RoutineDepth(), value);
    return true;
  }
  // These words are accepted and do nothing.
  case CommandCodeOf("dout"):
  case CommandCodeOf("dbrk"):
  case CommandCodeOf("ddlg"):
    return true;
  default:
    return false;
  }
}

} // namespace vel
