/*
 * Maps the movie words onto the interpreter's player, if one exists. Loading, playing and
 * resetting also pause the script's line processing. With no player, queries answer 0 or an empty
 * name.
 */
#include "devices/direct_show_player.h"
#include "script/commands/command_handlers.h"
#include "script/commands/command_support.h"

#include <string>

namespace vel {

constexpr std::string_view kMovieWords[] = {
    "l", "?l", "p", "?p", "s", "i", "v", "?v", "pp", "?pp", "ss", "?ss", "sk", "?sk", "tt"};

TCommandWords MovieCommandWords() { return kMovieWords; }

bool DoMovieCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom&) {
  // Unknown words return false before the player is fetched, so other handlers can try them.
  if (!KnowsCommand(kMovieWords, code)) return false;
  // Without a player every command is taken and does nothing, as with the
  // movie decoder switched off.
  TVelDirectShowPlayer* player = script.Movie().Player();
  // Items are evaluated only in the cases that use them.
  const auto item = [&](size_t n) { return EvalInt(script, ArgumentItem(arguments, n)); };
  switch (code) {
  case CommandCodeOf("l"): {
    // Movies are found in the movie folders, never through the packs.
    const std::string file = EvalText(script, ArgumentItem(arguments, 1));
    // With the decoder switched off the movie reads as finished at once: no error.
    if (player && !player->Open(file) && player->Enabled()) LogScriptError("\\l:ムービーファイルのロードに失敗：", file);
    // PauseLines runs whether or not the load succeeded.
    script.PauseLines();
    return true;
  }
  case CommandCodeOf("?l"):
    ClearResults(script);
    SetResultStr(script, 0, player ? player->Name() : std::string());
    return true;
  case CommandCodeOf("p"):
    if (player) player->Play();
    script.PauseLines();
    return true;
  case CommandCodeOf("?p"):
    AnswerInts(script, {player ? player->GetState() : 0});
    return true;
  case CommandCodeOf("s"):
    if (player) player->Pause();
    return true;
  case CommandCodeOf("i"):
    if (player) player->Reset();
    script.PauseLines();
    return true;
  case CommandCodeOf("v"):
    if (player) player->SetVolume(item(1));
    return true;
  case CommandCodeOf("?v"): {
    // "?v" answers in two forms: the integer through AnswerInts, then the same number as text in
    // slot 0, which is set after AnswerInts.
    const int32_t volume = player ? player->Volume() : 0;
    AnswerInts(script, {volume});
    SetResultStr(script, 0, std::to_string(volume));
    return true;
  }
  case CommandCodeOf("pp"):
    // Position and size each take two items: x then y, and width then height.
    if (player) player->SetPosition(item(1), item(2));
    return true;
  case CommandCodeOf("?pp"):
    AnswerInts(script, {player ? player->X() : 0, player ? player->Y() : 0});
    return true;
  case CommandCodeOf("ss"):
    if (player) player->SetSize(item(1), item(2));
    return true;
  case CommandCodeOf("?ss"):
    AnswerInts(script, {player ? player->Width() : 0, player ? player->Height() : 0});
    return true;
  case CommandCodeOf("sk"):
    if (player) player->SeekMs(item(1));
    return true;
  case CommandCodeOf("?sk"):
    // Position and length in milliseconds are cast to int32 for the answer.
    AnswerInts(script, {player ? static_cast<int32_t>(player->GetPositionMs()) : 0});
    return true;
  case CommandCodeOf("tt"):
    AnswerInts(script, {player ? static_cast<int32_t>(player->GetLengthMs()) : 0});
    return true;
  default:
    return false;
  }
}

} // namespace vel
