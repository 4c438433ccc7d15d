/*
 * Carries out the script's flow-control commands go, jmp, sub, ret, brk and cnt, and recognises
 * label lines. thread_ is a stack of routines, and each routine is a stack of blocks whose block 0
 * records where the routine returns to. sub declares parameter locals at the new depth and pushes
 * a routine; ret reloads the saved position and truncates the stack; go and jmp discard open
 * blocks. After each jump, the SelfFilePath and SelfFileName game variables are refreshed.
 * Whenever the routine count changed, locals deeper than the current routine depth are dropped.
 */
#include "script/interpreter/vel_script.h"

#include "base/error_log.h"
#include "base/sjis_text.h"
#include "platform/sjis.h"
#include "script/reader/split_arguments.h"

namespace vel {

namespace {

// The dispatcher gets this list from JumpCommandWords and can offer these codes to DoJumpCommand.
constexpr std::string_view kJumpWords[] = {"go", "jmp", "sub", "ret", "brk", "cnt"};

constexpr int32_t kGo = CommandCodeOf("go");
constexpr int32_t kJmp = CommandCodeOf("jmp");
constexpr int32_t kSub = CommandCodeOf("sub");
constexpr int32_t kRet = CommandCodeOf("ret");
constexpr int32_t kBrk = CommandCodeOf("brk");
constexpr int32_t kCnt = CommandCodeOf("cnt");

constexpr int kParameterCount = 16;
// Index 1 holds the label and index 2 the file, so the 16 parameters sit at indices 3 to 18, and 3
// + 16 = 19 slots are needed.
constexpr int kSubArguments = 3 + kParameterCount;

} // namespace

// The new routine holds only block 0, a RoutineEntry copy of the return position; ret and
// IsAlreadyRead read that block back.
void TVelScript::PushRoutine(const TScriptBlock& returnPosition) {
  TScriptRoutine* routine = thread_.AddNew();
  TScriptBlock* entry = routine->AddNew();
  entry->FileName = returnPosition.FileName;
  entry->Label = returnPosition.Label;
  entry->LineOffset = returnPosition.LineOffset;
  entry->Column = returnPosition.Column;
  entry->Kind = ScriptBlockKind::RoutineEntry;
}

void TVelScript::TrimLocals(int routineCountBefore) {
  // Runs only when a routine was added or removed, so locals of routines no longer on the stack
  // disappear.
  if (thread_.Count() != routineCountBefore) calculation_->GetLocalSpace().DeleteDeeperThan(RoutineDepth());
}

TCommandWords TVelScript::JumpCommandWords() { return kJumpWords; }

bool TVelScript::DoJumpCommand(int32_t code, TArgumentList& arguments) {
  // Returning false lets the caller try other command sets for this code.
  if (!KnowsCommand(kJumpWords, code)) return false;
  const int routinesBefore = thread_.Count();

  // The depth limit is checked before any jump; the command still counts as handled (true), but
  // nothing moves.
  if (code == kSub && thread_.Count() >= kMaxRoutines) {
    LogError(Sjis("\\sub：呼び出しが深すぎます：") + arguments[1] + ":" + arguments[2]);
    return true;
  }
  if (code == kGo || code == kJmp || code == kSub) {
    const std::string label = ArgumentLabel(arguments[1]);
    std::string file = "self";
    bool fileFound = true;
    // An empty file argument, or "self" in any case, keeps the current file; anything else is
    // evaluated as an expression and resolved, and an empty result counts as not found.
    if (!arguments[2].empty() && !SJISSameText(arguments[2], "self")) {
      file = path_.Resolve(Evaluate(arguments[2]).text, true);
      fileFound = !file.empty();
    }
    TScriptBlock returnPosition;
    if (code == kSub) {
      // Missing trailing parameters are padded with empty strings, so the loop below can read
      // slots 3 to 18 without bounds checks.
      if (arguments.size() < kSubArguments) arguments.resize(kSubArguments);
      // The return position is taken before JumpTo moves the reader.
      RecordPosition(returnPosition);
    }
    // A file that does not resolve is not loaded, so the current script stays.
    if (!fileFound || !reader_.JumpTo(file, label)) {
      const char* message = code == kGo    ? "\\go：ジャンプ先が見つかりません："
                            : code == kJmp ? "\\jmp：ジャンプ先が見つかりません："
                                           : "\\sub：不明なファイル名かラベル：";
      LogError(Sjis(message) + arguments[1] + ":" + arguments[2]);
    } else if (code == kJmp) {
      // TruncateTo(0) keeps block 0, the entry, so a later ret from this routine still finds its
      // return position.
      CurrentRoutine().TruncateTo(0);
    } else if (code == kGo) {
      // Back to the bottom routine, without the blocks it had open.
      thread_.TruncateTo(0);
      CurrentRoutine().TruncateTo(0);
    } else {
      // This is the count before PushRoutine, which is also the index the new routine will get.
      // For example, from routine 0 alone the depth is 1.
      const int depth = thread_.Count();
      TValue& locals = calculation_->GetLocalSpace();
      constexpr uint16_t kAllPermissions = 255;
      static const TNameKey kParamCount = TValue::MakeKey("ParamCount");
      static const TNameKey kParamInt = TValue::MakeKey("ParamInt");
      static const TNameKey kParamStr = TValue::MakeKey("ParamStr");
      locals.Declare(kParamCount, "ParamCount", "int", false, kAllPermissions, 0, depth, TExtents{1, 1, 1, 1});
      locals.Declare(kParamInt, "ParamInt", "int", false, kAllPermissions, 0, depth,
                     TExtents{kParameterCount, 1, 1, 1});
      locals.Declare(kParamStr, "ParamStr", "str", false, kAllPermissions, 1, depth,
                     TExtents{kParameterCount, 1, 1, 1});
      // Reports are off, so a parameter variable that is missing is passed over silently.
      const auto set = [&](const TNameKey& key, const TElementIndex& element, const TReturnValue& value) {
        locals.SetValue(locals.IndexOf(key, depth), element, true, value);
      };
      const bool report = calculation_->ErrorReport();
      calculation_->SetErrorReport(false);
      for (int i = 0; i < kParameterCount; ++i) {
        const std::string& argument = arguments[static_cast<size_t>(i) + 3];
        // Empty or blank-only slots are skipped, but ParamCount follows the last filled slot. With
        // parameters in slots 0 and 2, ParamCount ends at 3, and slot 1 keeps its declared value.
        if (argument.empty()) continue;
        const std::string_view item = TrimBlanks(argument);
        if (item.empty()) continue;
        set(kParamCount, {}, TReturnValue::MakeInteger(i + 1));
        // If evaluation yields no value, the trimmed raw text becomes ParamStr and its
        // DecimalOrZero reading becomes ParamInt.
        TReturnValue value = Evaluate(item);
        const TElementIndex element{i, 0, 0, 0};
        if (!value.IsNone()) {
          set(kParamInt, element, TReturnValue::MakeInteger(value.integer));
          set(kParamStr, element, TReturnValue::MakeText(std::move(value.text)));
        } else {
          set(kParamInt, element, TReturnValue::MakeInteger(DecimalOrZero(item)));
          set(kParamStr, element, TReturnValue::MakeText(std::string(item)));
        }
      }
      calculation_->SetErrorReport(report);
      // The push comes after the locals are declared at that depth, so the routine starts with its
      // parameters in place.
      PushRoutine(returnPosition);
    }
    // This runs after failed jumps too, since the reader may have moved before reporting failure.
    SetSelfFile();
  } else if (code == kRet) {
    const std::string label = ArgumentLabel(arguments[1]);
    // An empty label means the topmost routine. Because the range starts at 1, routine 0, the
    // bottom of the stack, is never returned from.
    const int target = label.empty() ? thread_.Count() - 1 : thread_.FindRoutineByLabel(label);
    if (target >= 1 && target < thread_.Count()) {
      const TScriptBlock& entry = *thread_.Routine(target)->Block(0);
      reader_.LoadScript(entry.FileName, false);
      reader_.JumpToLabel(entry.Label, entry.LineOffset, entry.Column);
      // This removes the target routine and everything above it. For example, with 4 routines and
      // no label, the target is 3, and TruncateTo(2) keeps routines 0 to 2.
      thread_.TruncateTo(target - 1);
    } else {
      LogError(Sjis("\\ret : 対となる\\subが見つかりません : ") + label);
    }
    SetSelfFile();
  } else if (code == kBrk || code == kCnt) {
    TScriptRoutine& routine = CurrentRoutine();
    // Only the block's kind is changed; whatever drives the for loop acts on ForBroken or
    // ForContinuing later.
    const int index = routine.FindBlockByKind(ScriptBlockKind::ForRunning);
    if (index >= 0) {
      routine.SetBlockKind(index, code == kBrk ? ScriptBlockKind::ForBroken : ScriptBlockKind::ForContinuing);
    } else {
      LogError(Sjis(code == kBrk ? "\\brkは\\for～\\nextの中でしか使用できません"
                                 : "\\cntは\\for～\\nextの中でしか使用できません"));
    }
  } else {
    return false;
  }
  TrimLocals(routinesBefore);
  return true;
}

bool TVelScript::CheckLabelLine(const std::string& item0) {
  // A label line starts with "@@" and has at least one more character.
  if (item0.size() <= 2 || item0.compare(0, 2, "@@") != 0) return false;
  SetSelfFile();
  // A label inside an open if or for block (the routine has more than its entry block) is logged
  // but still accepted as a label.
  if (CurrentRoutine().Count() > 1) LogError(Sjis("\\if～\\fi/\\for～\\next間にラベルを設置しないでください"));
  return true;
}

void TVelScript::SetSelfFile() {
  const std::string& file = reader_.CurrentLabelFileName();
  size_t folderEnd = 0;
  // Stepping by whole SJIS characters keeps a trail byte equal to a backslash from being taken as
  // a separator. For "data\op.vel", folderEnd is 5 and the path is "data\".
  for (size_t i = 0; i < file.size(); i += SJISCharSize(file, i)) {
    if (file[i] == '\\') folderEnd = i + 1;
  }
  static const TNameKey kFileName = TValue::MakeKey("SelfFileName");
  static const TNameKey kFilePath = TValue::MakeKey("SelfFilePath");
  TValue& game = calculation_->GetGameSpace();
  // Each variable is written only if it exists at depth 0 of the game space.
  if (const int index = game.IndexOf(kFilePath, 0); index >= 0) {
    game.SetValue(index, TElementIndex{}, true, TReturnValue::MakeText(file.substr(0, folderEnd)));
  }
  if (const int index = game.IndexOf(kFileName, 0); index >= 0) {
    game.SetValue(index, TElementIndex{}, true, TReturnValue::MakeText(file));
  }
}

} // namespace vel
