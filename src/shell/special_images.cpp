#include "shell/special_images.h"

#include "base/data_access.h"
#include "base/error_log.h"
#include "base/sjis_text.h"
#include "base/split_text.h"
#include "base/system_data.h"
#include "base/whole_file.h"
#include "objects/dialogs/file_chooser.h"
#include "platform/confined_open.h"
#include "platform/sjis.h"
#include "script/interpreter/vel_script.h"
#include "script/saves/save_data.h"
#include "script/saves/save_folder.h"
#include "script/saves/thumbnail_bitmap.h"
#include "shell/engine_graphic.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <charconv>
#include <exception>
#include <optional>

namespace vel {

namespace {

constexpr int32_t kNoPriorityLimit = 65535;
constexpr std::string_view kGameCapture = "$$$gamethreadimage";
constexpr std::string_view kSystemCapture = "$$$systemthreadimage";
constexpr std::string_view kSaveImage = "$$$saveimage";
constexpr std::string_view kFileImport = "$$$fileimport";

std::string LowerExtension(std::string_view name) {
  const size_t dot = name.find_last_of('.');
  const size_t separator = name.find_last_of("\\/");
  if (dot == std::string_view::npos || (separator != std::string_view::npos && separator > dot)) return {};
  return SJISLowerCase(name.substr(dot));
}

std::string WithoutExtension(std::string_view name) {
  const size_t dot = name.find_last_of('.');
  const size_t separator = name.find_last_of("\\/");
  if (dot == std::string_view::npos || (separator != std::string_view::npos && separator > dot))
    return std::string(name);
  return std::string(name.substr(0, dot));
}

// Field 1 of the name split at ",", or empty.
std::string FieldOne(std::string_view name) {
  const std::vector<std::string> fields = SplitText(",", name, false, false, 2);
  return fields.size() > 1 ? fields[1] : std::string();
}

// The kinds of names served, tested in this order.
enum class Kind { None, Capture, CaptureUpTo, SaveImage, FileImport };

struct TParsed {
  Kind What = Kind::None;
  bool System = false;  // the system script's scene
  bool Cursors = true;
};

TParsed Parse(const std::string& name) {
  TParsed parsed;
  const std::string lower = SJISLowerCase(name);
  if (!lower.starts_with("$$$")) return parsed;
  const bool bmp = LowerExtension(lower) == ".bmp";
  if (bmp) {
    for (const bool system : {false, true}) {
      const std::string base(system ? kSystemCapture : kGameCapture);
      if (lower == base + ",0.bmp" || lower == base + ",1.bmp") {
        parsed.What = Kind::Capture;
        parsed.System = system;
        parsed.Cursors = lower == base + ",0.bmp";
        return parsed;
      }
      if (lower.starts_with(base + "z")) {
        parsed.What = Kind::CaptureUpTo;
        parsed.System = system;
        return parsed;
      }
    }
    if (lower.find(kSaveImage) != std::string::npos) {
      parsed.What = Kind::SaveImage;
      return parsed;
    }
  }
  if (lower.find(kFileImport) != std::string::npos) parsed.What = Kind::FileImport;
  return parsed;
}

int32_t PriorityOf(const std::string& name) {
  const std::string field = FieldOne(WithoutExtension(name));
  int32_t value = 0;
  const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (field.empty() || error != std::errc() || end != field.data() + field.size()) return kNoPriorityLimit;
  return value;
}

// Whether the player chose `path`, the path after a file import's prefix as
// the data layer normalises it, in an open file chooser during this run.
bool ChosenInThisRun(const TChosenFiles& chosen, const std::string& path) {
  for (const std::string& answer : chosen.Files())
    if (FieldOne(NormalizePath(std::string(kFileImport) + "," + answer)) == path) return true;
  return false;
}

// The real path of an absolute path after a file import's prefix ("\" made
// "/", Shift-JIS made UTF-8), or nothing when the chooser did not give it.
std::optional<std::string> ChosenRealPath(const TChosenFiles& chosen, const std::string& path) {
  if (!ChosenInThisRun(chosen, path)) return std::nullopt;
  std::string sjis;
  for (size_t i = 0; i < path.size(); i += SJISCharSize(path, i))
    sjis += path[i] == '\\' ? std::string("/") : path.substr(i, SJISCharSize(path, i));
  return SjisToUtf8(sjis);
}

// The path opened with `flags` when it is a regular file itself (never a link
// at its end, a fifo or a device, nor waiting for one), else an empty handle.
TFileHandle OpenRegularFile(const std::string& path, int flags) {
  TFileHandle file(::open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat status {};
  if (!file || ::fstat(file.Get(), &status) != 0 || !S_ISREG(status.st_mode)) return {};
  if ((flags & O_PATH) == 0) ::fcntl(file.Get(), F_SETFL, 0);
  return file;
}

// A "$$$fileimport," name: field 1 is a path as the script holds it
// (Shift-JIS, "/" made "\" by the data layer). A relative path is a name
// beneath the game folder like any other; an absolute one is read only when
// the file chooser gave it in this run. Only a regular file is had.
bool ImportedFileExists(const TChosenFiles& chosen, const std::string& name) {
  const std::string field = FieldOne(name);
  if (field.empty()) return false;
  if (field.front() != '\\') return EntryKindBeneath(field) == TEntryKind::File;
  const std::optional<std::string> path = ChosenRealPath(chosen, field);
  return path && OpenRegularFile(*path, O_PATH);
}

// The file of a "$$$fileimport," name opened for reading, as ImportedFileExists finds it.
TFileHandle OpenImportedFile(const TChosenFiles& chosen, const std::string& name) {
  const std::string field = FieldOne(name);
  if (field.empty()) return {};
  if (field.front() != '\\') return OpenFileBeneath(field);
  const std::optional<std::string> path = ChosenRealPath(chosen, field);
  return path ? OpenRegularFile(*path, O_RDONLY) : TFileHandle();
}

} // namespace

bool SaveImageFileAllowed(const std::string& file) {
  if (file.empty() || file == "." || file == "..") return false;
  if (file.find_first_of("\\/:") != std::string::npos) return false;
  return SaveFileExists(file);
}

bool TSpecialImages::Exists(const std::string& name) const {
  switch (Parse(name).What) {
  case Kind::Capture:
  case Kind::CaptureUpTo: return true;
  case Kind::SaveImage: return SaveImageFileAllowed(FieldOne(WithoutExtension(name)));
  case Kind::FileImport: return ImportedFileExists(chosen_, name);
  case Kind::None: return false;
  }
  return false;
}

std::unique_ptr<TMemoryStream> TSpecialImages::Snapshot(const TSceneSource& source, bool cursors, int32_t priority,
                                                        bool redraw) const {
  if (!source.Script || !source.Graphic) return nullptr;
  source.Script->DrawScene(0, cursors, priority);
  TARGB8888& display = source.Graphic->Graphic().GetDisplayBuffer();
  display.SetAlphaRect(0, 0, SystemConfig.ScreenWidth, SystemConfig.ScreenHeight, 255);
  auto stream = std::make_unique<TMemoryStream>();
  const bool saved = display.SaveToStream(stream.get());
  if (redraw) source.Script->DrawScene(0, true, kNoPriorityLimit);
  if (!saved) return nullptr;
  stream->SetPosition(0);
  return stream;
}

std::unique_ptr<TMemoryStream> TSpecialImages::Open(const std::string& name) const {
  const TParsed parsed = Parse(name);
  const TSceneSource& source = parsed.System ? system_ : game_;
  try {
    switch (parsed.What) {
    case Kind::Capture: return Snapshot(source, parsed.Cursors, kNoPriorityLimit, !parsed.Cursors);
    case Kind::CaptureUpTo: return Snapshot(source, true, PriorityOf(name), true);
    case Kind::SaveImage: {
      const std::string file = FieldOne(WithoutExtension(name));
      if (!SaveImageFileAllowed(file)) return nullptr;
      TVelSaveData save(SystemConfig.CodeKey);
      if (!save.LoadFromFile(SaveFilePath(file), true, false) || !save.Thumbnail()) return nullptr;
      auto stream = std::make_unique<TMemoryStream>();
      WriteBmp555(*save.Thumbnail(), *stream);
      stream->SetPosition(0);
      return stream;
    }
    case Kind::FileImport: {
      TFileHandle opened = OpenImportedFile(chosen_, name);
      if (!opened) {
        LogError("$$$fileimport: " + FieldOne(name));
        return nullptr;
      }
      TFileStream file(std::move(opened));
      auto stream = ReadWhole(file, TWholeFileKind::GameData);
      if (!stream) LogError("$$$fileimport: " + FieldOne(name));
      return stream;
    }
    case Kind::None: return nullptr;
    }
  } catch (const std::exception& error) {
    LogError(error.what());
  }
  return nullptr;
}

} // namespace vel
