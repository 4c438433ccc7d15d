/*
 * Runs the script words of the two sound object kinds: stream channels through TSSound and effect
 * channels through TDSound. Each object stands for one channel, whose number is read from its
 * name. The installer binds each handler to one TSound and fetches its channel set anew on every
 * call. Query words clear or overwrite the result slots, and load words skip frame time.
 */
#include "base/budget.h"
#include "script/commands/command_support.h"
#include "script/commands/script_sound.h"

#include <array>
#include <cmath>
#include <string>

namespace vel {

namespace {

int Channel(const TVelObjectDataCustom& object) { return ObjectIndexFromName(object.Name()); }

// Rounds to the nearest millisecond: 1.0006 s gives 1000.6 and then 1001.
int32_t Milliseconds(double seconds) { return static_cast<int32_t>(std::lround(seconds * 1000.0)); }

// "eq": three gains (item 7 empty) or seven. Each curve has one more control
// point than the script gives: the last gain holds on to the top of the range.
void SetEqualizer(TVelScript& script, TSSound& streams, int ch, const TArgumentList& arguments) {
  if (ArgumentItem(arguments, 7).empty()) {
    std::array<int32_t, 4> gains{};
    for (size_t i = 0; i < 3; ++i) gains[i] = EvalInt(script, ArgumentItem(arguments, i + 1));
    // Gains 4, -2, 6 become the curve {4, -2, 6, 6}; in the same way, seven gains g1..g7 become
    // eight points ending g7, g7.
    gains[3] = gains[2];
    streams.SetEQ3(ch, gains, 0);
    return;
  }
  std::array<int32_t, 8> gains{};
  for (size_t i = 0; i < 7; ++i) gains[i] = EvalInt(script, ArgumentItem(arguments, i + 1));
  gains[7] = gains[6];
  streams.SetEQ7(ch, gains, 0);
}

constexpr std::string_view kSoundWords[] = {
    "l", "?l", "p", "?p", "s", "i", "v", "?v", "t", "?t", "sk", "?sk", "tt", "sv", "agc", "?agc", "eq"};

bool DoSoundCommand(TSSound& streams, TVelScript& script, int32_t code, TArgumentList& arguments,
                    TVelObjectDataCustom& object) {
  if (!KnowsCommand(kSoundWords, code)) return false;
  const int ch = Channel(object);
  const auto item = [&](size_t n) { return EvalInt(script, ArgumentItem(arguments, n)); };
  switch (code) {
  case CommandCodeOf("l"): {
    const std::string file = SearchedFile(script, ArgumentItem(arguments, 1));
    // A reload keeps the group the channel already had, so a "t" given before "l" survives; a
    // channel that is not yet valid loads into group 0.
    const int32_t group = streams.ValidChannel(ch) ? streams.Record(ch).group : 0;
    if (!streams.LoadFromFile(ch, file, group, false, 0)) LogScriptError("\\l：サウンドデータのロードに失敗：", file);
    // Frame time is skipped after every load, successful or not.
    script.SkipFrameTime();
    return true;
  }
  case CommandCodeOf("?l"):
    ClearResults(script);
    SetResultStr(script, 0, streams.ValidChannel(ch) ? streams.Record(ch).fileName : std::string());
    return true;
  case CommandCodeOf("p"):
    streams.Play(ch, item(1) != 0);
    return true;
  case CommandCodeOf("?p"):
    // Answers the status, the play state, the elapsed time and the total length, the last two in
    // milliseconds.
    AnswerInts(script, {streams.GetStatus(ch), streams.GetPlayState(ch), Milliseconds(streams.GetElapsed(ch)),
                        Milliseconds(streams.GetLength(ch))});
    return true;
  case CommandCodeOf("s"):
    streams.Stop(ch);
    // Stopping also clears the play flags, which the effect channel's "s" does not do.
    streams.ClearPlayFlags(ch);
    return true;
  case CommandCodeOf("i"):
    streams.Clear(ch);
    return true;
  case CommandCodeOf("v"):
    streams.SetVolume(ch, item(1), item(2));
    return true;
  case CommandCodeOf("?v"):
    AnswerInts(script, {streams.GetVolume(ch)});
    return true;
  case CommandCodeOf("t"):
    streams.SetGroup(ch, item(1));
    return true;
  case CommandCodeOf("?t"):
    // Group and AGC level are read from the record only for a valid channel; otherwise the answer
    // is 0.
    AnswerInts(script, {streams.ValidChannel(ch) ? streams.Record(ch).group : 0});
    return true;
  case CommandCodeOf("sk"):
    streams.Seek(ch, item(1));
    return true;
  case CommandCodeOf("?sk"):
    AnswerInts(script, {Milliseconds(streams.GetElapsed(ch))});
    return true;
  case CommandCodeOf("tt"): {
    // The length goes into result slot 0 both as an integer and as digits: 2.5 s gives 2500 and
    // "2500".
    const int32_t length = Milliseconds(streams.GetLength(ch));
    ClearResults(script);
    SetResultInt(script, 0, length);
    SetResultStr(script, 0, std::to_string(length));
    return true;
  }
  case CommandCodeOf("sv"):
    streams.SetSkipSilence(ch, item(1));
    return true;
  case CommandCodeOf("agc"):
    streams.SetAGCLevel(ch, item(1));
    return true;
  case CommandCodeOf("?agc"):
    AnswerInts(script, {streams.ValidChannel(ch) ? streams.Record(ch).agcLevel : 0});
    return true;
  case CommandCodeOf("eq"):
    SetEqualizer(script, streams, ch, arguments);
    return true;
  default:
    return false;
  }
}

constexpr std::string_view kDirectSoundWords[] = {"l", "?l", "p", "?p", "s", "i", "v", "?v"};

bool DoDirectSoundCommand(TDSound& effects, TVelScript& script, int32_t code, TArgumentList& arguments,
                          TVelObjectDataCustom& object) {
  if (!KnowsCommand(kDirectSoundWords, code)) return false;
  const int ch = Channel(object);
  // Validity is checked once, before the switch, and it guards every record read below.
  const bool valid = effects.ValidChannel(ch);
  switch (code) {
  case CommandCodeOf("l"): {
    const std::string file = SearchedFile(script, ArgumentItem(arguments, 1));
    // Effect sounds always load into the SE group, whatever group the channel had before.
    if (!effects.LoadFromFile(ch, file, kSoundKindSE, false, 0))
      LogScriptError("\\l:サウンドデータのロードに失敗：",
                     effects.LastLoadOverBudget() ? file + ": " + kOverBudgetText : file);
    script.SkipFrameTime();
    return true;
  }
  case CommandCodeOf("?l"):
    ClearResults(script);
    SetResultStr(script, 0, valid ? effects.Record(ch).fileName : std::string());
    return true;
  case CommandCodeOf("p"):
    effects.Play(ch, EvalInt(script, ArgumentItem(arguments, 1)) != 0);
    return true;
  case CommandCodeOf("?p"):
    // Unlike the stream query, this answers status, volume, group and tag, with group and tag set
    // to 0 for an invalid channel.
    AnswerInts(script, {effects.GetStatus(ch), effects.GetVolume(ch), valid ? effects.Record(ch).group : 0,
                        valid ? effects.Record(ch).tag : 0});
    return true;
  case CommandCodeOf("s"):
    effects.Stop(ch);
    return true;
  case CommandCodeOf("i"):
    effects.Clear(ch);
    return true;
  case CommandCodeOf("v"):
    effects.SetVolume(ch, EvalInt(script, ArgumentItem(arguments, 1)));
    return true;
  case CommandCodeOf("?v"):
    AnswerInts(script, {effects.GetVolume(ch)});
    return true;
  default:
    return false;
  }
}

} // namespace

TCommandWords SoundCommandWords() { return kSoundWords; }

TCommandWords DirectSoundCommandWords() { return kDirectSoundWords; }

// The handlers capture sound by reference, so it must outlive the command set. Assigning to the
// kind slots replaces whatever handler was there before.
void InstallSoundCommands(TScriptCommandSet& commands, TSound& sound) {
  commands.Kinds[static_cast<size_t>(ObjectKind::Sound)] =
      [&sound](TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object) {
        return DoSoundCommand(sound.Streams(), script, code, arguments, object);
      };
  commands.Kinds[static_cast<size_t>(ObjectKind::DirectSound)] =
      [&sound](TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom& object) {
        return DoDirectSoundCommand(sound.Effects(), script, code, arguments, object);
      };
}

} // namespace vel
