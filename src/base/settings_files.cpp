#include "base/settings_files.h"

#include "base/name_value_list.h"
#include "base/number_text.h"
#include "base/split_text.h"
#include "base/stream.h"
#include "base/text_codes.h"
#include "platform/confined_open.h"
#include "platform/file_replace.h"
#include "platform/paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>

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

// Walks the player settings in file order, handing each key with its field and
// its default to `visit.Int` or `visit.Text`. Used with a const or non-const record.
template <typename Record, typename Visitor>
void ForEachConfigKey(Record& c, Visitor&& visit) {
  visit.Int("FullScreen", c.FullScreen, 0, TIntForm::Decimal);
  visit.Int("SurfaceMemory", c.SurfaceMemory, 0, TIntForm::Decimal);
  visit.Int("ColorMode", c.ColorMode, 1, TIntForm::Decimal);
  visit.Int("UseGamePad", c.UseGamePad, 0, TIntForm::Decimal);
  visit.Int("FPSLimit", c.FPSLimit, 40, TIntForm::Decimal);
  visit.Int("StreamLength", c.StreamLength, 131072, TIntForm::Decimal);
  visit.Int("Interlace", c.Interlace, 0, TIntForm::Decimal);
  visit.Int("CacheSize", c.CacheSize, 0, TIntForm::Decimal);
  visit.Int("MovieDecoder", c.MovieDecoder, 1, TIntForm::Decimal);
  visit.Int("CRCCheck", c.CRCCheck, 1, TIntForm::Decimal);
  visit.Int("TaskTrayMode", c.TaskTrayMode, 0, TIntForm::Decimal);
  visit.Int("ForceDirectSoundMode", c.ForceDirectSoundMode, 0, TIntForm::Decimal);
  for (int i = 0; i < kFontSlotCount; ++i) {
    auto& font = c.Font[static_cast<size_t>(i)];
    visit.Text(Indexed("Font", i, ".Name"), font.Name);
    visit.Int(Indexed("Font", i, ".Style"), font.Style, 0, TIntForm::Decimal);
    visit.Int(Indexed("Font", i, ".AA"), font.AA, 1, TIntForm::Decimal);
    visit.Int(Indexed("Font", i, ".StyleColor"), font.StyleColor, 0, TIntForm::HexColor);
  }
  visit.Int("BGMVolume", c.BGMVolume, 255, TIntForm::Decimal);
  visit.Int("VOICEVolume", c.VOICEVolume, 255, TIntForm::Decimal);
  visit.Int("SEVolume", c.SEVolume, 255, TIntForm::Decimal);
  visit.Int("BGMMute", c.BGMMute, 0, TIntForm::Decimal);
  visit.Int("VOICEMute", c.VOICEMute, 0, TIntForm::Decimal);
  visit.Int("SEMute", c.SEMute, 0, TIntForm::Decimal);
  visit.Int("MessageSpeed", c.MessageSpeed, 20, TIntForm::Decimal);
  visit.Int("MessageAlpha", c.MessageAlpha, 255, TIntForm::Decimal);
  visit.Int("AutoPlayWaitTime", c.AutoPlayWaitTime, 100, TIntForm::Decimal);
  visit.Int("AutoPlayClickTime", c.AutoPlayClickTime, 3000, TIntForm::Decimal);
  visit.Int("TCPSockType", c.TCPSockType, 0, TIntForm::Decimal);
  visit.Int("TCPProxyPort", c.TCPProxyPort, 0, TIntForm::Decimal);
  visit.Text("TCPProxyHost", c.TCPProxyHost);
  visit.Text("TCPUserName", c.TCPUserName);
  visit.Text("TCPPassWord", c.TCPPassWord);
  for (int i = 0; i < kActorCount; ++i)
    visit.Int(Indexed("ActorVolume", i), c.ActorVolume[static_cast<size_t>(i)], 255, TIntForm::DropAt255);
  for (int i = 0; i < kActorCount; ++i)
    visit.Int(Indexed("ActorMute", i), c.ActorMute[static_cast<size_t>(i)], 0, TIntForm::DropAt0);
}

struct TConfigReader {
  const TNameValueList& lines;
  void Int(const std::string& key, int32_t& field, int32_t fallback, TIntForm) {
    field = StrToIntDef(lines.Value(key), fallback);
  }
  void Text(const std::string& key, std::string& field) {
    field = lines.Value(key);
    if (field == "none") field.clear();
  }
};

struct TConfigWriter {
  TNameValueList& lines;
  void Int(const std::string& key, int32_t value, int32_t, TIntForm form) {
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

// The whole regular file beneath the game folder, and its permissions.
std::optional<std::string> ReadWholeFile(std::string_view fileName, fs::perms* permissions = nullptr) {
  TFileHandle handle = OpenFileBeneath(fileName);
  struct stat status {};
  if (!handle || ::fstat(handle.Get(), &status) != 0) return std::nullopt;
  if (permissions) *permissions = static_cast<fs::perms>(status.st_mode & 07777);
  TFileStream file(std::move(handle));
  std::string bytes(static_cast<size_t>(file.Size()), '\0');
  if (file.Read(bytes.data(), bytes.size()) != bytes.size()) return std::nullopt;
  return bytes;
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
  config.ThumWidth = integer("ThumWidth", 128);
  config.ThumHeight = integer("ThumHeight", 96);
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

void WriteConfig(const TSystemData& config, TStream* stream) {
  if (!stream) return;
  TNameValueList lines = LoadLines(*stream);
  ForEachConfigKey(config, TConfigWriter{lines});
  stream->SetSize(0);
  stream->SetPosition(0);
  lines.SaveToStream(*stream);
}

void ReadVoiceData(TSystemData& config, TStream* stream) {
  if (!stream) return;
  const TNameValueList lines = LoadLines(*stream);
  for (int i = 0; i < kActorCount; ++i)
    config.ActorNames[static_cast<size_t>(i)] = SplitText(",", lines.Value(Indexed("act", i)), true, true, 0);
}

void LoadConfigFile(TSystemData& config, std::string_view fileName) {
  const auto bytes = ReadWholeFile(fileName);
  if (!bytes) return;
  TMemoryStream stream(bytes->data(), bytes->size());
  ReadConfig(config, &stream);
}

bool SaveConfigFile(const TSystemData& config, std::string_view fileName) {
  // Every write stays beneath the game folder; a link that leads out is
  // refused, and standard error says so.
  const auto replace = [](std::string_view name, std::string_view bytes, fs::perms mode) {
    const auto path = ResolveBeneathForWrite(name);
    const bool replaced = path && ReplaceFile(*path, bytes.data(), bytes.size(), mode);
    if (path && !replaced && errno == EXDEV) ReportLinkOut(path->string());
    if (path) ForgetFolderListing(path->parent_path());
    return replaced;
  };
  const auto target = ResolveBeneathForWrite(fileName);
  if (!target) return false;
  std::string previous;
  fs::perms permissions = fs::perms(0644);
  const bool exists = EntryKindBeneath(fileName) != TEntryKind::Missing;
  if (exists) {
    auto bytes = ReadWholeFile(fileName, &permissions);
    if (!bytes) return false; // an unreadable file is left alone rather than replaced
    previous = std::move(*bytes);
  } else {
    MakeFoldersBeneath(FolderPart(fileName));
  }

  // The old settings must exist somewhere at every moment: without a backup
  // the file is not replaced. A backup made anew is as private as the
  // settings it copies.
  if (exists && !replace(std::string(fileName) + ".bak", previous, permissions)) return false;
  TMemoryStream stream(previous.data(), previous.size());
  WriteConfig(config, &stream);
  const std::string_view text(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
  return replace(fileName, text, fs::perms(0644));
}

} // namespace vel
