/*
 * Carries the miscellaneous script commands: clock, unique ids, checksums, reversible text
 * scrambling, path splitting, file and pack checks, system information, copying a data file out,
 * and opening web addresses. Text answers go into result slot 0 after the results are cleared;
 * integer answers go through AnswerInts. The four path helpers all find their split point through
 * LastDelimiter.
 */
#include "base/checked_stream.h"
#include "base/data_access.h"
#include "base/number_text.h"
#include "base/scramble.h"
#include "base/sjis_text.h"
#include "base/system_info.h"
#include "base/text_codes.h"
#include "platform/clock.h"
#include "platform/confined_open.h"
#include "platform/open_uri.h"
#include "platform/paths.h"
#include "platform/sjis.h"
#include "platform/special_folders.h"
#include "platform/terminal_text.h"
#include "script/commands/command_handlers.h"
#include "script/commands/command_support.h"
#include "script/commands/game_files.h"

#include <cstdio>
#include <filesystem>

namespace vel {

namespace {

// The key parameter of the "code" command's scrambling.
constexpr int32_t kCodeKey = 3;

// The position of the last character of `path` that is one of `delimiters`,
// never the second byte of a two-byte character; npos when none.
size_t LastDelimiter(std::string_view path, std::string_view delimiters) {
  // Steps by SJISCharSize. For example, in a\b.c the set of backslash and colon gives 1, and the
  // set that adds the dot gives 3.
  size_t last = std::string_view::npos;
  for (size_t i = 0; i < path.size(); i += SJISCharSize(path, i))
    if (SJISCharSize(path, i) == 1 && delimiters.find(path[i]) != std::string_view::npos) last = i;
  return last;
}

// Where the extension begins (its dot); the length when there is none.
size_t ExtensionStart(std::string_view path) {
  // The dot only counts when it comes after the last separator. For dir.x\file the last delimiter
  // found is the backslash, so there is no extension and the full length is returned.
  const size_t at = LastDelimiter(path, ".\\:");
  return at != std::string_view::npos && path[at] == '.' ? at : path.size();
}

std::string ExtractFileName(std::string_view path) {
  const size_t at = LastDelimiter(path, "\\:");
  // With no separator the whole input is the name; for example, C:x.txt gives x.txt.
  return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

std::string ExtractFileExt(std::string_view path) { return std::string(path.substr(ExtensionStart(path))); }

std::string ExtractFilePath(std::string_view path) {
  const size_t at = LastDelimiter(path, "\\:");
  // The folder part keeps its trailing separator: a\b\c.txt gives a\b\. With no separator the
  // answer is an empty string.
  return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at + 1));
}

std::string ChangeFileExt(std::string_view path, std::string_view extension) {
  // Everything from the dot on is replaced. With no extension the new one is simply appended, so
  // a\b with .txt gives a\b.txt.
  return std::string(path.substr(0, ExtensionStart(path))) + std::string(extension);
}

std::string SystemInfoText(std::string_view key) {
  TDllSystemInfo* info = SystemInfoDLL();
  // Without the system-info library, every key yields an empty value.
  std::string value = info ? info->GetValue(key) : std::string();
  const std::string lower = AsciiLower(key);
  // The sized keys are matched as substrings of the lower-cased key, and the first match ends the
  // loop. A match turns a byte count into whole mebibytes, truncated: 3221225472 gives 3072.
  for (std::string_view sized : {"mem,avail", "mem,total", "drive,avail", "drive,total"}) {
    if (lower.find(sized) == std::string::npos) continue;
    // Byte counts pass 32 bits; a text that is no number ("N/A", empty) stays as it is.
    if (const std::optional<int64_t> bytes = ParseInt64(value)) value = std::to_string(*bytes / 1024 / 1024);
    break;
  }
  return value;
}

} // namespace

constexpr std::string_view kMiscWords[] = {
    "tgt", "id", "crc", "code", "efn", "efe", "exp", "cfe", "gfe", "gcd", "gsf", "glpk", "info", "ptof", "exct"};

TCommandWords MiscCommandWords() { return kMiscWords; }

bool DoMiscCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom&) {
  if (!KnowsCommand(kMiscWords, code)) return false;
  const std::string& item1 = ArgumentItem(arguments, 1);
  const auto text = [&](size_t n) { return EvalText(script, ArgumentItem(arguments, n)); };
  const auto answerText = [&](std::string value) {
    ClearResults(script);
    SetResultStr(script, 0, std::move(value));
  };
  switch (code) {
  case CommandCodeOf("tgt"):
    // The millisecond clock is cut to its low 32 bits and read as signed, so the answer turns
    // negative after about 24.8 days.
    AnswerInts(script, {static_cast<int32_t>(static_cast<uint32_t>(NowMs()))});
    return true;
  case CommandCodeOf("id"):
    answerText(CreateUniqueId());
    return true;
  case CommandCodeOf("crc"): {
    const std::string value = text(1);
    answerText(CRC16Hex(reinterpret_cast<const uint8_t*>(value.data()), value.size()));
    return true;
  }
  case CommandCodeOf("code"): {
    const std::string value = text(1);
    // A second item that evaluates to 0 scrambles the text and hex-encodes it. Any other value
    // hex-decodes the text and unscrambles it with the same key.
    if (EvalInt(script, ArgumentItem(arguments, 2)) == 0)
      answerText(HexEncode(ScrambleText(value, false, kCodeKey)));
    else
      answerText(ScrambleText(HexDecode(value), true, kCodeKey));
    return true;
  }
  case CommandCodeOf("efn"):
    answerText(ExtractFileName(text(1)));
    return true;
  case CommandCodeOf("efe"):
    answerText(ExtractFileExt(text(1)));
    return true;
  case CommandCodeOf("exp"):
    answerText(ExtractFilePath(text(1)));
    return true;
  case CommandCodeOf("cfe"):
    answerText(ChangeFileExt(text(1), text(2)));
    return true;
  case CommandCodeOf("gfe"):
    // "deep\..\x" is "x": no ".." is resolved through the folder before it.
    AnswerInts(script, {EntryKindBeneath(NormalizePath(text(1))) == TEntryKind::File ? 1 : 0});
    return true;
  case CommandCodeOf("gcd"): {
    std::error_code error;
    // When current_path fails it yields an empty path with the error set, so the answer is a lone
    // backslash.
    answerText(std::filesystem::current_path(error).string() + "\\");
    return true;
  }
  case CommandCodeOf("gsf"): {
    // A folder whose name has no Shift-JIS form cannot be named by a script.
    const std::optional<std::string> path = SpecialFolderPath(EvalInt(script, item1));
    const std::optional<std::string> sjis = path ? Utf8ToSjis(*path) : std::nullopt;
    // A found path always gets a trailing backslash. An unknown folder, or one whose name has no
    // Shift-JIS form, gives an empty text.
    answerText(sjis ? *sjis + "\\" : std::string());
    return true;
  }
  case CommandCodeOf("glpk"):
    AnswerInts(script, {PackExists(EvalInt(script, item1)) ? 1 : 0});
    return true;
  case CommandCodeOf("info"):
    answerText(SystemInfoText(text(1)));
    return true;
  case CommandCodeOf("ptof"): {
    const std::string source = SearchedFile(script, item1);
    // The source is found through the script's file search and must pass StaysInsideFolder. If it
    // fails that check or cannot be opened, an error is logged and nothing is written.
    const auto stream = StaysInsideFolder(source) ? OpenDataStreamLogged(source) : nullptr;
    if (!stream) {
      LogScriptError("\\fout:指定されたファイルが見つかりません", "");
      return true;
    }
    const std::string target = text(2);
    const auto& bytes = stream->Bytes();
    // The whole stream is written out as raw bytes. A failed write is logged, but the command
    // still counts as handled.
    if (!WriteScriptFile(target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())))
      LogScriptError("\\ptof:ファイルの書き込みに失敗：", target);
    return true;
  }
  case CommandCodeOf("exct"): {
    const std::string target = text(1);
    // Not a fault of the game's data: a refused request is said and the game goes on.
    const char* refusal = nullptr;
    switch (OpenWebAddress(target)) {
    case TUriAnswer::Opened: break;
    case TUriAnswer::NotWebAddress: refusal = "not opened"; break;
    case TUriAnswer::Headless: refusal = "not opened in a headless run"; break;
    case TUriAnswer::TooSoon: refusal = "not opened, one address every 2 seconds at most"; break;
    case TUriAnswer::Failed: refusal = "not opened, the desktop's opener cannot start"; break;
    }
    // Only a refused address is reported, on standard error, with the target passed through
    // TerminalText. An opened address prints nothing.
    if (refusal) std::fprintf(stderr, "exct: %s: %s\n", refusal, TerminalText(target).c_str());
    return true;
  }
  default:
    return false;
  }
}

} // namespace vel
