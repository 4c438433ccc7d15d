#include "base/system_data.h"
#include "script/commands/command_handlers.h"
#include "script/commands/command_support.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace vel {

namespace {

// An integer setting: its word, field, legal range and whether a change asks
// the engine to apply the configuration.
struct TIntSetting {
  std::string_view word;
  int32_t TSystemData::*field;
  int32_t low, high;
  bool applies;
};

constexpr int32_t kMaxTimeMs = 600000;

constexpr TIntSetting kIntSettings[] = {
    {"fs", &TSystemData::FullScreen, 0, 1, true},
    {"cm", &TSystemData::ColorMode, 0, 1, true},
    {"fps", &TSystemData::FPSLimit, 10, 1000, false},
    {"il", &TSystemData::Interlace, 0, 1, true},
    {"sb", &TSystemData::StreamLength, 16384, 1 << 20, false},
    {"cs", &TSystemData::CacheSize, 0, 1 << 30, true},
    {"md", &TSystemData::MovieDecoder, 0, 1, false},
    {"crc", &TSystemData::CRCCheck, 0, 1, true},
    {"sm", &TSystemData::SurfaceMemory, 0, 1, false},
    {"ttm", &TSystemData::TaskTrayMode, 0, 255, false},
    {"vb", &TSystemData::BGMVolume, 0, 255, true},
    {"vv", &TSystemData::VOICEVolume, 0, 255, true},
    {"vs", &TSystemData::SEVolume, 0, 255, true},
    {"vbm", &TSystemData::BGMMute, 0, 1, true},
    {"vvm", &TSystemData::VOICEMute, 0, 1, true},
    {"vsm", &TSystemData::SEMute, 0, 1, true},
    {"ms", &TSystemData::MessageSpeed, 0, kMaxTimeMs, false},
    {"ma", &TSystemData::MessageAlpha, 0, 255, true},
    {"mtw", &TSystemData::AutoPlayWaitTime, 0, kMaxTimeMs, false},
    {"mcw", &TSystemData::AutoPlayClickTime, 0, kMaxTimeMs, false},
};

// A setting of a text font slot: "fn" (name), "faa", "fst", "fsc".
struct TFontField {
  std::string_view word;
  int32_t TFontSetting::*field; // null for the name
  int32_t low, high;
};

constexpr TFontField kFontFields[] = {
    {"fn", nullptr, 0, 0},
    {"faa", &TFontSetting::AA, 0, 2},
    {"fst", &TFontSetting::Style, 0, 7},
    {"fsc", &TFontSetting::StyleColor, 0, 0xFFFFFF},
};

// The actor settings: "cvv" (voice volume) and "cvm" (voice mute).
constexpr std::string_view kActorWords[] = {"cvv", "cvm"};

enum class TForm { Set, Query, Default };

// The form and the setting word of a command word ("?fs", "dfs", "fs").
struct TParsedWord {
  TForm form;
  std::string_view word;
};

template <class Table>
auto FindIn(const Table& table, std::string_view word) -> decltype(&table[0]) {
  for (const auto& entry : table)
    if (entry.word == word) return &entry;
  return nullptr;
}

void AnswerText(TVelScript& script, std::string text) {
  ClearResults(script);
  SetResultStr(script, 0, std::move(text));
}

bool FontCommand(TVelScript& script, const TFontField& field, TForm form, TArgumentList& arguments) {
  const int32_t slot = EvalInt(script, ArgumentItem(arguments, 1));
  if (slot < 0 || slot >= kFontSlotCount) {
    LogScriptError("\\" + std::string(field.word) + ":範囲外のフォント番号を指定しました：", ArgumentItem(arguments, 1));
    return true;
  }
  TFontSetting& live = SystemConfig.Font[static_cast<size_t>(slot)];
  const TFontSetting& shown = form == TForm::Default ? DefaultConfig.Font[static_cast<size_t>(slot)] : live;
  if (form != TForm::Set) {
    if (!field.field) AnswerText(script, shown.Name);
    else AnswerInts(script, {shown.*field.field});
    return true;
  }
  if (!field.field) live.Name = EvalText(script, ArgumentItem(arguments, 2));
  else live.*field.field = std::clamp(EvalInt(script, ArgumentItem(arguments, 2)), field.low, field.high);
  script.SetSystemRequest(ScriptRequest::ApplyConfig);
  return true;
}

bool ActorCommand(TVelScript& script, bool volume, TForm form, TArgumentList& arguments) {
  const std::string name = EvalText(script, ArgumentItem(arguments, 1));
  const int actor = ActorIndexFromName(name);
  if (actor < 0) {
    const std::string prefix = form == TForm::Query ? "?" : form == TForm::Default ? "d" : "";
    LogScriptError("\\" + prefix + (volume ? "cvv" : "cvm") + "：指定された名前が登録されていません：", name);
    return true;
  }
  auto field = volume ? &TSystemData::ActorVolume : &TSystemData::ActorMute;
  const auto index = static_cast<size_t>(actor);
  if (form == TForm::Set) {
    (SystemConfig.*field)[index] = std::clamp(EvalInt(script, ArgumentItem(arguments, 2)), 0, volume ? 255 : 1);
    return true;
  }
  AnswerInts(script, {((form == TForm::Default ? DefaultConfig : SystemConfig).*field)[index]});
  return true;
}

} // namespace

TCommandWords ConfigCommandWords() {
  // Each setting's word, its query form "?" + word and its default form "d" + word.
  static const std::vector<std::string> words = [] {
    std::vector<std::string> all;
    const auto add = [&](std::string_view word) {
      for (std::string_view prefix : {"", "?", "d"}) all.push_back(std::string(prefix) + std::string(word));
    };
    for (const TIntSetting& setting : kIntSettings) add(setting.word);
    for (const TFontField& field : kFontFields) add(field.word);
    for (std::string_view word : kActorWords) add(word);
    return all;
  }();
  static const std::vector<std::string_view> views(words.begin(), words.end());
  return views;
}

bool DoConfigCommand(TVelScript& script, int32_t code, TArgumentList& arguments, TVelObjectDataCustom&) {
  // Every word of this kind has at most 4 bytes: its code unpacks to the
  // lower-cased word.
  std::string word;
  for (auto bits = static_cast<uint32_t>(code); code > 0 && bits != 0; bits >>= 8)
    word += static_cast<char>(bits & 0xFF);
  TForm form = TForm::Set;
  std::string_view name = word;
  const auto known = [](std::string_view w) {
    return FindIn(kIntSettings, w) || FindIn(kFontFields, w) ||
           std::find(std::begin(kActorWords), std::end(kActorWords), w) != std::end(kActorWords);
  };
  if (!known(name) && name.size() > 1) {
    if (name[0] == '?') form = TForm::Query;
    else if (name[0] == 'd') form = TForm::Default;
    name.remove_prefix(1);
  }
  if (!known(name)) return false;

  if (const TFontField* field = FindIn(kFontFields, name)) return FontCommand(script, *field, form, arguments);
  if (name == "cvv" || name == "cvm") return ActorCommand(script, name == "cvv", form, arguments);

  const TIntSetting& setting = *FindIn(kIntSettings, name);
  if (form != TForm::Set) {
    AnswerInts(script, {(form == TForm::Default ? DefaultConfig : SystemConfig).*setting.field});
    return true;
  }
  SystemConfig.*setting.field = std::clamp(EvalInt(script, ArgumentItem(arguments, 1)), setting.low, setting.high);
  if (setting.applies) script.SetSystemRequest(ScriptRequest::ApplyConfig);
  if (name == "il") script.Graphic().MarkRedraw(0, 0, SystemConfig.ScreenWidth, SystemConfig.ScreenHeight);
  return true;
}

} // namespace vel
