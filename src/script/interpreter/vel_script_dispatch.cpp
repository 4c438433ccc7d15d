/*
 * Turns one script line into a command and routes it to whatever takes it. ExecuteCommand trims
 * the line and splits it at commas. It packs the command word into an integer code with
 * GetCommandCode. It then offers the code to flow control, jumps, label lines and general commands
 * in that order. If none of them takes it, the command goes to the handler of each object in the
 * current routine's scope. ExecuteCommandString cuts a run of backslash commands into single
 * commands, and the helpers evaluate arguments, write game variables, read brace literals, call
 * event subroutines and look up system action words.
 */
#include "script/interpreter/vel_script.h"

#include "base/error_log.h"
#include "base/sjis_text.h"
#include "platform/sjis.h"
#include "script/reader/split_arguments.h"

#include <charconv>

namespace vel {

namespace {

// Every control byte and the space (values 0 to 32) count as blank.
bool IsBlank(unsigned char c) { return c <= 32; }

} // namespace

// Packs at most four kept bytes of the word into the code, first byte lowest, with ASCII letters
// lower-cased and backslashes and blanks dropped. Both bytes of a two-byte character are kept
// unchanged. Example: "\If" gives 'i' | 'f' << 8 = 0x6669.
int32_t TVelScript::GetCommandCode(std::string_view word) {
  uint32_t code = 0;
  size_t length = 0;
  for (size_t i = 0; i < word.size(); ++i) {
    auto c = static_cast<unsigned char>(word[i]);
    // A lead byte in the last position has no second byte, so it is treated as a single byte.
    const bool pair = IsSJISLeadByte(c) && i + 1 < word.size();
    if (!pair) {
      if (c == '\\' || IsBlank(c)) continue;
      if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
    }
    for (size_t k = 0; k < (pair ? 2u : 1u); ++k) {
      // A fifth byte does not fit in 32 bits, so the whole word gets -1 instead of a shortened
      // code.
      if (length == 4) return -1;
      const auto byte = k == 0 ? c : static_cast<unsigned char>(word[i + 1]);
      code |= static_cast<uint32_t>(byte) << (8 * length);
      ++length;
    }
    if (pair) ++i;
  }
  return static_cast<int32_t>(code);
}

void TVelScript::ExecuteCommand(std::string_view line) {
  const std::string_view trimmed = TrimBlanks(line);
  // Only lines that begin with a backslash or an at sign are commands; anything else, including an
  // empty line, is ignored.
  if (trimmed.empty() || (trimmed[0] != '\\' && trimmed[0] != '@')) return;

  // The list and its strings are kept from command to command; a command run
  // from inside another one finds it taken and uses a list of its own.
  static thread_local TArgumentList spare;
  TArgumentList arguments = std::move(spare);
  SplitArguments(trimmed, ',', kMinArguments, arguments);
  const int32_t code = GetCommandCode(arguments[0]);
  // Flow control goes first because, while the routine skips, DoFlowCommand answers true for any
  // word and so swallows it. Each later stage stops the chain once it takes the line.
  if (!DoFlowCommand(code, arguments) && !DoJumpCommand(code, arguments) && !CheckLabelLine(arguments[0]) &&
      !DoGeneralCommand(code, arguments)) {
    DispatchToScope(code, arguments, trimmed);
  }
  // Putting the list back lets the next command reuse its strings; a nested command has already
  // put its own list back, and this one replaces it.
  spare = std::move(arguments);
  // After an error, the reader's position is logged so the message can be traced to the script.
  if (ErrorRaised) WriteErrorLog(Sjis("[位置]:") + reader_.GetPositionText());
}

void TVelScript::DispatchToScope(int32_t code, TArgumentList& arguments, std::string_view line) {
  TVelObjectManager& owner = OwnerObjects();
  // The routine may change under a handler (a jump); the scope is read as it
  // stood when the command arrived.
  const auto scope = CurrentRoutine().Scope;
  // An empty first name means no object was chosen with \scp, so the command is reported and
  // dropped.
  if (scope[0].empty()) {
    LogError(Sjis("\\scpでオブジェクトを指定してください：") + std::string(line));
    return;
  }
  // The scope is read up to its first empty name. Names with no object are passed over quietly,
  // and each object that is found gets the command through the handler for its kind.
  for (const std::string& name : scope) {
    if (name.empty()) break;
    TVelObjectDataCustom* object = owner.Find(name);
    if (!object) continue;
    const auto kind = static_cast<size_t>(object->Kind());
    const TObjectCommandHandler* handler = kind < commands_.Kinds.size() ? &commands_.Kinds[kind] : nullptr;
    // A kind past the table, an empty handler, or a handler that answers false each log the
    // command as undefined, once per object.
    if (!handler || !*handler || !(*handler)(*this, code, arguments, *object)) {
      LogError(Sjis("未定義の命令：") + std::string(line));
    }
  }
}

bool TVelScript::DoGeneralCommand(int32_t code, TArgumentList& arguments) {
  // With no general handler set, this answers false and dispatch moves on to the scope.
  return commands_.General && commands_.General(*this, code, arguments);
}

// Example: "\a,1\b{\x}" runs "\a,1" and then "\b{\x}", since the backslash inside braces does not
// split. Text before the first backslash is dropped, because no piece has started yet.
void TVelScript::ExecuteCommandString(std::string_view text) {
  // Split where the reader would: at a backslash outside braces and quotes,
  // never at the second byte of a two-byte character.
  int braceDepth = 0;
  bool inQuotes = false;
  size_t pieceStart = std::string_view::npos;
  std::vector<std::string_view> pieces;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Skipping the second byte keeps a trail byte from being taken for a brace, quote or
    // backslash.
    if (IsSJISLeadByte(c)) {
      ++i;
      continue;
    }
    if (c == '{') {
      ++braceDepth;
    } else if (c == '}') {
      --braceDepth;
    } else if (braceDepth == 0 && c == '"') {
      inQuotes = !inQuotes;
    } else if (braceDepth == 0 && !inQuotes && c == '\\') {
      if (pieceStart != std::string_view::npos) pieces.push_back(text.substr(pieceStart, i - pieceStart));
      pieceStart = i + 1;
    }
  }
  if (pieceStart != std::string_view::npos) pieces.push_back(text.substr(pieceStart));
  for (std::string_view piece : pieces) {
    // Empty pieces, from a doubled or trailing backslash, are not run. The backslash is put back
    // because ExecuteCommand only accepts lines that start with one.
    if (!piece.empty()) ExecuteCommand("\\" + std::string(piece));
  }
}

TReturnValue TVelScript::Evaluate(std::string_view expression) {
  return calculation_->Calculate(expression, RoutineDepth());
}

namespace {

// A name not found in the game space is ignored. Only the first index of the element is set; the
// other indexes are 0.
void SetGameElement(TVelCalculation& calculation, std::string_view name, int32_t index, const TReturnValue& value) {
  TValue& game = calculation.GetGameSpace();
  const int variable = game.IndexOf(name, 0);
  if (variable < 0) return;
  game.SetValue(variable, TElementIndex{index, 0, 0, 0}, true, value);
}

} // namespace

void TVelScript::SetIntVariable(std::string_view name, int32_t index, int32_t value) {
  SetGameElement(*calculation_, name, index, TReturnValue::MakeInteger(value));
}

void TVelScript::SetStrVariable(std::string_view name, int32_t index, std::string value) {
  SetGameElement(*calculation_, name, index, TReturnValue::MakeText(std::move(value)));
}

void TVelScript::SetObjVariable(std::string_view name, int32_t index, std::string value) {
  SetGameElement(*calculation_, name, index, TReturnValue::MakeObject(std::move(value)));
}

std::string TVelScript::ArgumentLabel(std::string_view argument) {
  // A name of "@@" followed by more text is taken literally as a label. Anything else, "@@" alone
  // included, is evaluated, so a variable can hold the label's name.
  if (argument.size() > 2 && argument.substr(0, 2) == "@@") return std::string(argument);
  return Evaluate(argument).text;
}

std::string TVelScript::ArgumentText(std::string_view argument) {
  if (!argument.empty() && argument[0] == '{') return ParseBraceLiteral(argument);
  return Evaluate(argument).text;
}

// Skips to the first of { " [ ( and returns the text up to its matching closer, leaving out both
// ends; with no opener the result is empty. Blanks are dropped only outside quotes and outside any
// brace. Example: "(a b)" gives "ab", while "{a{b}c}" gives "a{b}c" and "{a b}" gives "a b".
std::string TVelScript::ParseBraceLiteral(std::string_view text) {
  size_t start = 0;
  while (start < text.size()) {
    const auto c = static_cast<unsigned char>(text[start]);
    if (c == '{' || c == '"' || c == '[' || c == '(') break;
    start += SJISCharSize(text, start);
  }
  if (start >= text.size()) return {};

  const char opener = text[start];
  const char closer = opener == '{' ? '}' : opener == '"' ? '"' : opener == '[' ? ']' : ')';
  int braces = opener == '{' ? 1 : 0;
  bool inQuotes = opener == '"';
  int brackets = opener == '[' || opener == '(' ? 1 : 0;
  std::string result;
  for (size_t i = start + 1; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    // Two-byte characters are copied whole, so their second byte never counts as a bracket or
    // quote.
    if (IsSJISLeadByte(c) && i + 1 < text.size()) {
      result.append(text.substr(i, 2));
      ++i;
      continue;
    }
    // Quotes and brackets count only outside any brace.
    const bool outsideBraces = braces == 0;
    if (c == '{') {
      ++braces;
    } else if (c == '}') {
      --braces;
    } else if (c == '"' && outsideBraces) {
      inQuotes = !inQuotes;
    } else if ((c == '[' || c == '(') && outsideBraces && !inQuotes) {
      ++brackets;
    } else if ((c == ']' || c == ')') && outsideBraces && !inQuotes) {
      --brackets;
    }
    // The closer itself is not copied. Without a closer, the rest of the text is returned.
    if (c == static_cast<unsigned char>(closer) && braces == 0 && !inQuotes && brackets == 0) break;
    if (IsBlank(c) && !inQuotes && braces == 0) continue;
    result.push_back(static_cast<char>(c));
  }
  return result;
}

bool TVelScript::CallEventSub(std::string_view label, std::string_view note) {
  if (reader_.FindLabel(label) < 0) return false;
  const int routines = thread_.Count();
  ExecuteCommand("\\sub," + std::string(label));
  // A refused call (too many routines) leaves the note of the caller alone.
  if (thread_.Count() == routines) return false;
  // The routine count grew, so CurrentRoutine is now the called one.
  CurrentRoutine().EventNote = std::string(note);
  return true;
}

// Example: "+12" gives 12. "12a", "", "+" and a value past the int32 range all give 0.
int32_t DecimalOrZero(std::string_view text) {
  int32_t value = 0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  if (first != last && *first == '+') ++first;
  const auto [end, error] = std::from_chars(first, last, value);
  return error == std::errc() && end == last && first != last ? value : 0;
}

// Example: "obj, 3" gives 3 from the trimmed text after the first comma; a name with no comma
// gives 0.
int32_t ObjectIndexFromName(std::string_view name) {
  const size_t comma = name.find(',');
  if (comma == std::string_view::npos) return 0;
  return TextToInteger(TrimBlanks(name.substr(comma + 1)));
}

// A label starting "@@" and followed by anything except '!'.
bool IsTrackedLabel(std::string_view name) {
  return name.size() > 2 && name.substr(0, 2) == "@@" && name[2] != '!';
}

namespace {

// The words of the system actions a hot key or a system button names.
constexpr std::pair<std::string_view, SystemAction> kActionWords[] = {
    {"click", SystemAction::Click},
    {"keyclick", SystemAction::KeyClick},
    {"skipclick", SystemAction::SkipClick},
    {"menu", SystemAction::Menu},
    {"log", SystemAction::Log},
    {"screen", SystemAction::Screen},
    {"reset", SystemAction::Reset},
    {"exit", SystemAction::Exit},
    {"load", SystemAction::Load},
    {"save", SystemAction::Save},
    {"view", SystemAction::View},
    {"config", SystemAction::Config},
    {"minimize", SystemAction::Minimize},
    {"auto", SystemAction::Auto},
    {"skip", SystemAction::Skip},
    {"logskip", SystemAction::LogSkip},
    {"sceneskipload", SystemAction::SceneSkipLoad},
    {"sceneskipnoload", SystemAction::SceneSkipNoLoad},
    {"quicksave", SystemAction::QuickSave},
    {"quickload", SystemAction::QuickLoad},
    {"selectload", SystemAction::SelectLoad},
    {"scenereturn", SystemAction::SceneReturn},
    {"selectleft", SystemAction::SelectLeft},
    {"selectright", SystemAction::SelectRight},
    {"selectup", SystemAction::SelectUp},
    {"selectdown", SystemAction::SelectDown},
    {"custom", SystemAction::Custom},
};

} // namespace

std::vector<std::string_view> SystemActionWords() {
  std::vector<std::string_view> words;
  for (const auto& [word, action] : kActionWords) words.push_back(word);
  return words;
}

// The word is matched after lower-casing, so "QuickSave" finds QuickSave; an unknown word gives
// None.
SystemAction SystemActionFromWord(std::string_view word) {
  const std::string lower = SJISLowerCase(word);
  for (const auto& [text, action] : kActionWords) {
    if (lower == text) return action;
  }
  return SystemAction::None;
}

} // namespace vel
