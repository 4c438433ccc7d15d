#include "base/settings_files.h"

#include "base/name_value_list.h"
#include "base/number_text.h"
#include "base/setting_ranges.h"
#include "base/sjis_text.h"
#include "base/split_text.h"
#include "base/stream.h"
#include "base/text_codes.h"
#include "base/whole_file.h"
#include "platform/confined_open.h"
#include "platform/paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <unordered_set>

namespace vel {
namespace fs = std::filesystem;

namespace {

// "prefix[index]suffix".
std::string Indexed(std::string_view prefix, int index, std::string_view suffix = {}) {
  return std::string(prefix) + "[" + std::to_string(index) + "]" + std::string(suffix);
}

std::string HexColor(int32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "$%06X", static_cast<uint32_t>(value));
  return text;
}

TNameValueList LoadLines(TStream& stream) {
  TNameValueList lines;
  lines.LoadFromStream(&stream);
  return lines;
}

enum class TIntForm { Decimal, HexColor, DropAt255, DropAt0 };

// Walks the player settings in file order, handing each key with its field,
// its default and its legal range to `visit.Int` or `visit.Text`. Used with a
// const or non-const record.
template <typename Record, typename Visitor>
void ForEachConfigKey(Record& c, Visitor&& visit) {
  const auto setting = [&](const char* key, int32_t TSystemData::*field, int32_t fallback) {
    visit.Int(key, c.*field, fallback, TIntForm::Decimal, SettingRange(field));
  };
  setting("FullScreen", &TSystemData::FullScreen, 0);
  setting("SurfaceMemory", &TSystemData::SurfaceMemory, 0);
  setting("ColorMode", &TSystemData::ColorMode, 1);
  setting("UseGamePad", &TSystemData::UseGamePad, 0);
  setting("FPSLimit", &TSystemData::FPSLimit, 40);
  setting("StreamLength", &TSystemData::StreamLength, 131072);
  setting("Interlace", &TSystemData::Interlace, 0);
  setting("CacheSize", &TSystemData::CacheSize, 0);
  setting("MovieDecoder", &TSystemData::MovieDecoder, 1);
  setting("CRCCheck", &TSystemData::CRCCheck, 1);
  setting("TaskTrayMode", &TSystemData::TaskTrayMode, 0);
  setting("ForceDirectSoundMode", &TSystemData::ForceDirectSoundMode, 0);
  for (int i = 0; i < kFontSlotCount; ++i) {
    auto& font = c.Font[static_cast<size_t>(i)];
    visit.Text(Indexed("Font", i, ".Name"), font.Name);
    visit.Int(Indexed("Font", i, ".Style"), font.Style, 0, TIntForm::Decimal, SettingRange(&TFontSetting::Style));
    visit.Int(Indexed("Font", i, ".AA"), font.AA, 1, TIntForm::Decimal, SettingRange(&TFontSetting::AA));
    visit.Int(Indexed("Font", i, ".StyleColor"), font.StyleColor, 0, TIntForm::HexColor,
              SettingRange(&TFontSetting::StyleColor));
  }
  setting("BGMVolume", &TSystemData::BGMVolume, 255);
  setting("VOICEVolume", &TSystemData::VOICEVolume, 255);
  setting("SEVolume", &TSystemData::SEVolume, 255);
  setting("BGMMute", &TSystemData::BGMMute, 0);
  setting("VOICEMute", &TSystemData::VOICEMute, 0);
  setting("SEMute", &TSystemData::SEMute, 0);
  setting("MessageSpeed", &TSystemData::MessageSpeed, 20);
  setting("MessageAlpha", &TSystemData::MessageAlpha, 255);
  setting("AutoPlayWaitTime", &TSystemData::AutoPlayWaitTime, 100);
  setting("AutoPlayClickTime", &TSystemData::AutoPlayClickTime, 3000);
  setting("TCPSockType", &TSystemData::TCPSockType, 0);
  setting("TCPProxyPort", &TSystemData::TCPProxyPort, 0);
  visit.Text("TCPProxyHost", c.TCPProxyHost);
  visit.Text("TCPUserName", c.TCPUserName);
  visit.Text("TCPPassWord", c.TCPPassWord);
  for (int i = 0; i < kActorCount; ++i)
    visit.Int(Indexed("ActorVolume", i), c.ActorVolume[static_cast<size_t>(i)], 255, TIntForm::DropAt255,
              kActorVolumeRange);
  for (int i = 0; i < kActorCount; ++i)
    visit.Int(Indexed("ActorMute", i), c.ActorMute[static_cast<size_t>(i)], 0, TIntForm::DropAt0, kActorMuteRange);
}

struct TConfigReader {
  const TNameValueList& lines;
  void Int(const std::string& key, int32_t& field, int32_t fallback, TIntForm, TIntRange range) {
    field = range.Clamp(StrToIntDef(lines.Value(key), fallback));
  }
  void Text(const std::string& key, std::string& field) {
    field = lines.Value(key);
    if (field == "none") field.clear();
  }
};

struct TConfigWriter {
  TNameValueList& lines;
  void Int(const std::string& key, int32_t value, int32_t, TIntForm form, TIntRange) {
    switch (form) {
    case TIntForm::Decimal: lines.SetValue(key, std::to_string(value)); break;
    case TIntForm::HexColor: lines.SetValue(key, HexColor(value)); break;
    case TIntForm::DropAt255: lines.SetValue(key, value == 255 ? std::string() : std::to_string(value)); break;
    case TIntForm::DropAt0: lines.SetValue(key, value == 0 ? std::string() : std::to_string(value)); break;
    }
  }
  // A value ends at a line break, which would otherwise start a line of its own.
  void Text(const std::string& key, const std::string& value) {
    const std::string line = value.substr(0, value.find_first_of("\r\n"));
    lines.SetValue(key, line.empty() ? "none" : line);
  }
};

// The whole regular file beneath the game folder, and its permissions;
// nothing when it cannot be read or is too large for a settings file.
std::optional<std::string> ReadWholeFile(std::string_view fileName, fs::perms* permissions = nullptr) {
  TFileHandle handle = OpenFileBeneath(fileName);
  struct stat status {};
  if (!handle || ::fstat(handle.Get(), &status) != 0) return std::nullopt;
  if (permissions) *permissions = static_cast<fs::perms>(status.st_mode & 07777);
  TFileStream file(std::move(handle));
  const auto bytes = ReadWhole(file, TWholeFileKind::Settings);
  if (!bytes) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(bytes->Memory()), static_cast<size_t>(bytes->Size()));
}

// The keys of the player settings, lower-cased.
struct TKeyCollector {
  std::unordered_set<std::string>& keys;
  void Int(const std::string& key, int32_t, int32_t, TIntForm, TIntRange) { keys.insert(SJISLowerCase(key)); }
  void Text(const std::string& key, const std::string&) { keys.insert(SJISLowerCase(key)); }
};

bool NamesASetting(std::string_view line) {
  static const std::unordered_set<std::string> keys = [] {
    std::unordered_set<std::string> collected;
    const TSystemData record;
    ForEachConfigKey(record, TKeyCollector{collected});
    return collected;
  }();
  const size_t equals = line.find('=');
  return equals != std::string_view::npos && keys.contains(SJISLowerCase(line.substr(0, equals)));
}

// A player settings file the engine wrote or a player edited is text: no NUL
// nor other control byte but tab, CR and LF (an end-of-file mark may close
// it), and, unless it is blank, at least one of its lines sets a setting.
// Binary garbage and files of other kinds fail; unknown keys, comments and
// stray lines beside the settings are kept as they are.
bool IsSettingsText(std::string_view text) {
  while (!text.empty() && text.back() == '\x1A') text.remove_suffix(1);
  if (std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n';
      }))
    return false;
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) return true;
  // Looked at line by line where it lies: a judgement that needs no memory
  // cannot be refused by the data budget.
  for (size_t start = 0; start < text.size();) {
    const size_t end = std::min(text.find_first_of("\r\n", start), text.size());
    if (NamesASetting(text.substr(start, end - start))) return true;
    start = end + 1;
  }
  return false;
}

// A player settings file on disk.
struct TSettingsText {
  std::optional<fs::path> path;    // nothing when there is no such file
  std::optional<std::string> text; // its text, when it can be read and is settings
};

TSettingsText ReadSettingsText(std::string_view fileName) {
  // A link that leads out of the game folder is no file at all.
  if (EntryKindBeneath(fileName) == TEntryKind::Missing) return {};
  TSettingsText file{ResolveBeneath(fileName), std::nullopt};
  if (!file.path) return file;
  auto bytes = ReadWholeFile(fileName);
  if (bytes && IsSettingsText(*bytes)) file.text = std::move(bytes);
  return file;
}

void ReadConfigText(TSystemData& config, const std::string& text) {
  TMemoryStream stream(text.data(), text.size());
  ReadConfig(config, &stream);
}

} // namespace

void ReadGameDat(TSystemData& config, TStream* stream) {
  if (!stream) return;
  const TNameValueList lines = LoadLines(*stream);
  auto integer = [&](const char* key, int32_t fallback) { return StrToIntDef(lines.Value(key), fallback); };
  auto boolean = [&](const char* key, bool fallback) { return StrToBool(lines.Value(key), fallback); };

  config.ScreenWidth = integer("ScreenWidth", 800);
  config.ScreenHeight = integer("ScreenHeight", 600);
  config.GameTitle = lines.Value("GameTitle");
  config.FormCaption = lines.Value("FormCaption");
  config.CodeKey = static_cast<int32_t>(StrToInt64Def(lines.Value("CodeKey"), 46203) & 0xFFFFFF);
  config.CDMountPath = lines.Value("CDMountPath");
  config.FormCloseEventLabel = lines.Value("FormCloseEventLabel");
  config.MinimizeSystemStop =
      static_cast<int32_t>(static_cast<uint32_t>(StrToInt64Def(lines.Value("MinimizeSystemStop"), 0)));
  // A thumbnail larger than the screen would only cost memory and disk.
  const TSystemData defaults;
  config.ThumWidth = ThumbnailRange(&TSystemData::ThumWidth, config.ScreenWidth, defaults.ScreenWidth)
                         .Clamp(integer("ThumWidth", 128));
  config.ThumHeight = ThumbnailRange(&TSystemData::ThumHeight, config.ScreenHeight, defaults.ScreenHeight)
                          .Clamp(integer("ThumHeight", 96));
  config.QuickSaveCount = std::clamp(integer("QuickSaveCount", 8), 0, kMaxQuickSaveCount);
  config.ConfigStartupSkip = boolean("ConfigStartupSkip", false);
  config.ConfigSoundTab = boolean("ConfigSoundTab", true);
  config.ConfigGamePadTab = boolean("ConfigGamePadTab", true);
  config.ConfigSpecTab = boolean("ConfigSpecTab", true);
  config.ConfigOptionTab = boolean("ConfigOptionTab", true);
  config.ConfigMovie = boolean("ConfigMovie", true);
  config.ConfigCRC = boolean("ConfigCRC", true);
  config.ConfigSurfaceMemory = boolean("ConfigSurfaceMemory", true);
  config.ConfigForceWindowMode = boolean("ConfigForceWindowMode", false);
  config.MulSEVolume = integer("MulSEVolume", 256);
  config.MulBGMVolume = integer("MulBGMVolume", 256);
  config.MulVOICEVolume = integer("MulVOICEVolume", 256);
  for (int i = 0; i < kDLLObjectCount; ++i) {
    const auto fields = SplitText(",", lines.Value(Indexed("DLLObject", i)), true, true, 2);
    config.DLLObjectName[static_cast<size_t>(i)] = fields[0];
    config.DLLObjectClass[static_cast<size_t>(i)] = fields[1];
  }
}

void ReadConfig(TSystemData& config, TStream* stream) {
  if (!stream) return;
  const TNameValueList lines = LoadLines(*stream);
  ForEachConfigKey(config, TConfigReader{lines});
}

bool WriteConfig(const TSystemData& config, TStream* stream) {
  if (!stream) return false;
  TNameValueList lines;
  if (!lines.LoadFromStream(stream)) return false;
  ForEachConfigKey(config, TConfigWriter{lines});
  stream->SetSize(0);
  stream->SetPosition(0);
  lines.SaveToStream(*stream);
  return true;
}

void ReadVoiceData(TSystemData& config, TStream* stream) {
  if (!stream) return;
  const TNameValueList lines = LoadLines(*stream);
  for (int i = 0; i < kActorCount; ++i)
    config.ActorNames[static_cast<size_t>(i)] = SplitText(",", lines.Value(Indexed("act", i)), true, true, 0);
}

void LoadConfigFile(TSystemData& config, std::string_view fileName) {
  const TSettingsText file = ReadSettingsText(fileName);
  if (!file.path) return;
  if (file.text) {
    ReadConfigText(config, *file.text);
    return;
  }
  const TSettingsText backup = ReadSettingsText(std::string(fileName) + ".bak");
  if (backup.text) ReadConfigText(config, *backup.text);
  const std::string instead = backup.text ? backup.path->string() : std::string("the default settings");
  std::fprintf(stderr, "vel: %s cannot be read as settings; using %s\n", file.path->string().c_str(), instead.c_str());
}

bool SaveConfigFile(const TSystemData& config, std::string_view fileName) {
  const auto target = ResolveBeneathForWrite(fileName);
  if (!target) return false;
  std::string previous; // the lines the new file keeps
  fs::perms permissions = fs::perms(0644);
  const bool exists = EntryKindBeneath(fileName) != TEntryKind::Missing;
  bool backUp = false;
  if (exists) {
    auto bytes = ReadWholeFile(fileName, &permissions);
    // An unreadable file is left alone rather than replaced; the settings
    // that would have gone into it are lost, which is said once in a run.
    if (!bytes) {
      static std::atomic<bool> said{false};
      if (!said.exchange(true))
        std::fprintf(stderr, "vel: %s cannot be read, so changed settings are not saved in it\n",
                     target->string().c_str());
      return false;
    }
    backUp = IsSettingsText(*bytes);
    if (backUp) {
      previous = std::move(*bytes);
    } else if (auto backup = ReadSettingsText(std::string(fileName) + ".bak"); backup.text) {
      // A damaged file never becomes the backup: the new one builds on the backup's lines.
      previous = std::move(*backup.text);
    }
  } else {
    MakeFoldersBeneath(FolderPart(fileName));
  }

  TMemoryStream stream(previous.data(), previous.size());
  if (!WriteConfig(config, &stream)) return false;
  const std::string_view text(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
  // Settings the file and its backup hold already are not written again, so
  // a start that changes nothing waits for no disk.
  if (backUp && text == previous) {
    const auto backup = ReadWholeFile(std::string(fileName) + ".bak");
    if (backup && *backup == previous) return true;
  }
  // The old settings must exist somewhere at every moment: without a backup
  // the file is not replaced. A backup made anew is as private as the
  // settings it copies.
  if (backUp && !ReplaceFileBeneath(std::string(fileName) + ".bak", previous, permissions)) return false;
  return ReplaceFileBeneath(fileName, text);
}

} // namespace vel
