/*
 * Runs the block commands if/then/else/fi, for/next and case/ans/end with a stack of blocks in
 * each routine. Each block's Kind tells whether its body runs, is skipped, or lies inside code
 * that is already skipped. ExecuteCommand calls DoFlowCommand first for every command.
 * DoFlowCommand pushes a block for if, for and case, changes the top block for ans, else and then,
 * and closes the top block through CloseBlock for fi, next and end. A for loop runs its step and
 * condition again at close and jumps the reader back to the position recorded when the block
 * opened.
 */
#include "script/interpreter/vel_script.h"

#include "base/error_log.h"
#include "platform/sjis.h"

#include <string>

namespace vel {

namespace {

constexpr std::string_view kFlowWords[] = {"if", "for", "case", "ans", "else", "then", "fi", "next", "end"};

constexpr int32_t kIf = CommandCodeOf("if");
constexpr int32_t kFor = CommandCodeOf("for");
constexpr int32_t kCase = CommandCodeOf("case");
constexpr int32_t kAns = CommandCodeOf("ans");
constexpr int32_t kElse = CommandCodeOf("else");
constexpr int32_t kThen = CommandCodeOf("then");
constexpr int32_t kFi = CommandCodeOf("fi");
constexpr int32_t kNext = CommandCodeOf("next");
constexpr int32_t kEnd = CommandCodeOf("end");

using K = ScriptBlockKind;

// A case value is kept as the text of a literal: a text in double quotes, or
// the decimal text of an integer.
bool IsQuotedCaseValue(const std::string& value) {
  // At least two bytes are needed, so a lone quote character is not taken as a quoted value.
  return value.size() >= 2 && value.front() == '"' && value.back() == '"';
}

} // namespace

bool TVelScript::CurrentRoutineSkipping() const { return CurrentRoutine().Skipping(); }

// Keeps where the block opened, so CloseBlock can jump a for loop back there.
void TVelScript::RecordPosition(TScriptBlock& block) const {
  block.FileName = reader_.GetFileName();
  block.Label = reader_.GetLabelName();
  block.LineOffset = reader_.GetLineOffset();
  block.Column = reader_.GetColumn();
}

bool TVelScript::CaseMatches(const std::string& caseValue, std::string_view item) {
  // Compares as the expression  caseValue == item  would, without building
  // that text: the case value's kind decides between integers and texts.
  const TReturnValue value = Evaluate(item);
  // A value that did not evaluate never matches.
  if (value.IsNone()) return false;
  if (IsQuotedCaseValue(caseValue)) {
    const std::string_view text = std::string_view(caseValue).substr(1, caseValue.size() - 2);
    return CompareTextNoCase(text, value.text) == 0;
  }
  // Example: a case value "3" matches the \ans item "1+2" once it evaluates to 3.
  return TextToInteger(caseValue) == value.integer;
}

bool TVelScript::CloseBlock() {
  TScriptRoutine& routine = CurrentRoutine();
  // The stack is never empty: block 0 of every routine is its RoutineEntry block.
  TScriptBlock* block = routine.LastBlock();
  switch (block->Kind) {
  case K::ForRunning:
  case K::ForContinuing: {
    // Step first, then condition. The loop goes on only if the condition is exactly 1 and the jump
    // back succeeds; otherwise the block is removed.
    Evaluate(block->Value2);
    const TReturnValue condition = Evaluate(block->Value1);
    if (condition.integer == 1 && reader_.JumpToLabel(block->Label, block->LineOffset, block->Column)) {
      block->Kind = K::ForRunning;
    } else {
      routine.DeleteLast();
    }
    return true;
  }
  case K::RoutineEntry:
    // The entry block is never removed, so a closer without an opener cannot end the routine.
    LogError(Sjis("\\end : 対となる制御命令(\\if,\\for,\\swit)が見つかりません"));
    return false;
  default:
    // Every other block closes, also an \if whose condition could not be
    // evaluated, so the blocks stay balanced.
    routine.DeleteLast();
    return true;
  }
}

TCommandWords TVelScript::FlowCommandWords() { return kFlowWords; }

// Answers true for a word it handles. For any other word it answers whether the routine skips,
// which makes ExecuteCommand drop that command.
bool TVelScript::DoFlowCommand(int32_t code, TArgumentList& arguments) {
  const bool skipping = CurrentRoutineSkipping();
  if (!KnowsCommand(kFlowWords, code)) return skipping;
  TScriptRoutine& routine = CurrentRoutine();
  TScriptBlock* top = routine.LastBlock();

  if (code == kIf) {
    TScriptBlock* block = routine.AddNew();
    RecordPosition(*block);
    // Blocks opened inside skipped code are still pushed, so their own closer removes them instead
    // of the outer block.
    if (skipping) {
      block->Kind = K::IfInSkipped;
    } else {
      const TReturnValue condition = Evaluate(arguments[1]);
      if (condition.kind != ValueKind::Integer) {
        LogError(Sjis("if：評価式が間違っています：") + arguments[1]);
      } else {
        block->Value1 = std::to_string(condition.integer);
        // Only exactly 1 runs the body, and Value1 keeps the result for \else and \then. Example:
        // 0 gives IfSkipping, and a later \else turns it to IfRunning.
        block->Kind = block->Value1 == "1" ? K::IfRunning : K::IfSkipping;
      }
    }
  } else if (code == kFor) {
    TScriptBlock* block = routine.AddNew();
    RecordPosition(*block);
    if (skipping) {
      block->Kind = K::ForInSkipped;
    } else {
      // The checks run in order, and later ones override earlier ones. Example:
      // "\for,i=0,i<3,i=i+1" runs i=0 and keeps i<3 as the condition and i=i+1 as the step. An
      // empty third argument makes the second argument the condition with no step, and an empty
      // second argument loops on "1".
      if (arguments[4].empty()) {
        Evaluate(arguments[1]);
        block->Value1 = arguments[2];
        block->Value2 = arguments[3];
      }
      if (arguments[2].empty()) {
        block->Value1 = arguments[1];
        block->Value2.clear();
      }
      if (arguments[1].empty()) {
        block->Value1 = "1";
        block->Value2.clear();
      }
      // The condition is first tested here, once, when the loop opens.
      block->Kind = Evaluate(block->Value1).integer == 1 ? K::ForRunning : K::ForBroken;
    }
  } else if (code == kCase) {
    TScriptBlock* block = routine.AddNew();
    RecordPosition(*block);
    if (skipping) {
      block->Kind = K::CaseInSkipped;
    } else {
      const TReturnValue value = Evaluate(arguments[1]);
      // Value1 keeps the value in the literal form that CaseMatches reads. Value2 "0" means no
      // \ans has matched yet.
      block->Value1 = value.kind == ValueKind::Integer ? std::to_string(value.integer) : '"' + value.text + '"';
      block->Value2 = "0";
      block->Kind = K::CaseSeeking;
    }
  } else if (code == kAns) {
    // Each \ans first sets the block to seeking, which stops the arm before it. Arguments from 1
    // onward are alternatives, and the first that matches runs the arm.
    if (top->Kind == K::CaseRunning || top->Kind == K::CaseSeeking) {
      top->Kind = K::CaseSeeking;
      for (size_t i = 1; i < arguments.size(); ++i) {
        if (arguments[i].empty() || !CaseMatches(top->Value1, arguments[i])) continue;
        top->Kind = K::CaseRunning;
        top->Value2 = "1";
        break;
      }
    } else if (top->Kind != K::CaseInSkipped) {
      LogError(Sjis("\\ans：対応する\\caseが見つかりません"));
    }
  } else if (code == kElse) {
    if (top->Kind == K::IfRunning || top->Kind == K::IfSkipping) {
      top->Kind = top->Value1 != "0" ? K::IfSkipping : K::IfRunning;
    } else if (top->Kind == K::CaseRunning || top->Kind == K::CaseSeeking) {
      // The \else arm of a case runs only if no \ans matched, that is, if Value2 is still "0".
      top->Kind = top->Value2 != "0" ? K::CaseSeeking : K::CaseRunning;
    } else if (top->Kind != K::IfInSkipped && top->Kind != K::CaseInSkipped) {
      LogError(Sjis("\\else：対となる\\if,\\caseがみつかりません"));
    }
  } else if (code == kThen) {
    if (top->Kind == K::IfRunning || top->Kind == K::IfSkipping) {
      // \then turns back to the true branch of the \if, so it runs only if the condition was 1.
      top->Kind = top->Value1 != "1" ? K::IfSkipping : K::IfRunning;
    } else if (top->Kind != K::IfInSkipped) {
      LogError(Sjis("\\else：\\if～\\fiの中でしか使用できません"));
    }
  } else if (code == kFi || code == kNext || code == kEnd) {
    // All three closers share CloseBlock, which does not check that the closer fits the kind of
    // block.
    CloseBlock();
  } else {
    return skipping;
  }
  return true;
}

} // namespace vel
