#include "base/data_access.h"

#include "base/error_log.h"
#include "base/hash_file_pack.h"
#include "base/sjis_text.h"
#include "base/whole_file.h"
#include "platform/confined_open.h"
#include "platform/optical_media.h"
#include "platform/paths.h"

#include <array>
#include <filesystem>
#include <optional>

namespace vel {
namespace fs = std::filesystem;

namespace {

constexpr int kPackSlots = 16;

std::array<std::unique_ptr<THashFilePack>, kPackSlots> localPacks; // opened with their files kept open
std::array<std::unique_ptr<THashFilePack>, kPackSlots> discPacks;  // opened around every read
std::string localDataDir;
std::string discDataDir;
TExistsHook existsHook;
TOpenHook openHook;
TPackErrorHook packErrorHook;

void PackErrorProc(const std::string& path) {
  if (packErrorHook) packErrorHook(path);
}

// Whether a regular file named Windows-style is beneath the folder `base`
// (empty: the game folder); never one that leaves it, by name or by a link.
bool LooseFile(std::string_view name, const fs::path& base = {}) {
  return EntryKindBeneath(name, base) == TEntryKind::File;
}

// The first optical mount point holding `relPath`.
std::optional<fs::path> FindOpticalRoot(std::string_view relPath) {
  for (const fs::path& root : OpticalMountPoints())
    if (LooseFile(relPath, root)) return root;
  return std::nullopt;
}

std::string FolderText(const fs::path& folder) {
  std::string text = fs::absolute(folder).lexically_normal().string();
  if (text.empty() || text.back() != '/') text += '/';
  return text;
}

void WatchChecksums(THashFilePack& pack) {
  if (pack.Pack()) pack.Pack()->OnChecksumError = PackErrorProc;
}

std::string LowerExtension(std::string_view path) {
  const size_t dot = path.find_last_of('.');
  const size_t separator = path.find_last_of("\\/:");
  if (dot == std::string_view::npos || (separator != std::string_view::npos && separator > dot)) return {};
  return SJISLowerCase(path.substr(dot));
}

bool IsFileImport(std::string_view name) { return AsciiLower(name).find("$$$fileimport") != std::string::npos; }

// Whether the data layer looks for `name`, the normalised form of `relPath`:
// one that stays inside the game folder, or an explicit file import. The path
// after an import's prefix, when relative, must stay inside as written; the
// import is then the hooks' to answer, or, when a ".." folded the prefix away,
// the plain name left is read. An absolute path is the hooks' to judge.
bool NameAllowed(std::string_view relPath, std::string_view name) {
  const size_t prefix = AsciiLower(relPath).find("$$$fileimport");
  if (prefix != std::string_view::npos) {
    const size_t comma = relPath.find(',', prefix);
    const std::string_view path = comma == std::string_view::npos ? std::string_view() : relPath.substr(comma + 1);
    if (!StaysInsideFolder(path)) return !path.empty() && (path.front() == '\\' || path.front() == '/') && IsFileImport(name);
    if (IsFileImport(name)) return true;
  }
  return StaysInsideFolder(name);
}

} // namespace

bool OpenPacks(std::string_view baseDir, std::string_view discDir, std::string* brokenIndex) {
  ClosePacks();
  if (brokenIndex) brokenIndex->clear();
  bool opened = false;
  std::optional<fs::path> discRoot; // the optical mount point holding the disc packs
  for (int i = 0; i < kPackSlots; ++i) {
    const std::string number = std::to_string(i);
    std::string index; // of the pack being opened
    try {
      const std::string localName = std::string(baseDir) + "data" + number;
      const auto local = LooseFile(localName + ".pack") ? ResolveBeneath(localName + ".pack") : std::nullopt;
      if (local) {
        localDataDir = FolderText(local->parent_path());
        index = localName + ".hash";
        localPacks[i] = std::make_unique<THashFilePack>(localName, true);
        WatchChecksums(*localPacks[i]);
        opened = true;
        continue;
      }
      const std::string discName = std::string(discDir) + "Data" + number;
      if (discRoot) {
        if (!LooseFile(discName + ".pack", *discRoot)) continue;
      } else {
        discRoot = FindOpticalRoot(discName + ".pack");
        if (!discRoot) continue;
      }
      discDataDir = FolderText(*discRoot) + std::string(discDir);
      index = FolderText(*discRoot) + discName + ".hash";
      discPacks[i] = std::make_unique<THashFilePack>(discName, false, *discRoot);
      WatchChecksums(*discPacks[i]);
      opened = true;
    } catch (const std::exception&) {
      if (brokenIndex) *brokenIndex = index;
      return false;
    }
  }
  SetVerifyChecksum(false);
  return opened;
}

void ClosePacks() {
  for (auto& pack : localPacks) pack.reset();
  for (auto& pack : discPacks) pack.reset();
  localDataDir.clear();
  discDataDir.clear();
}

bool PackExists(int number) {
  if (number < 0 || number >= kPackSlots) return false;
  return localPacks[number] || discPacks[number];
}

void SetVerifyChecksum(bool verify) {
  for (auto* slots : {&localPacks, &discPacks})
    for (auto& pack : *slots)
      if (pack && pack->Pack()) pack->Pack()->VerifyChecksum = verify;
}

const std::string& LocalDataDir() { return localDataDir; }
const std::string& DiscDataDir() { return discDataDir; }

std::string FindOnCDROM(std::string_view relPath) {
  const auto root = FindOpticalRoot(relPath);
  return root ? ResolvePath(relPath, *root)->string() : std::string();
}

std::string NormalizePath(std::string_view path) {
  std::string flat;
  flat.reserve(path.size());
  for (size_t i = 0; i < path.size();) {
    const size_t size = SJISCharSize(path, i);
    if (size == 2) {
      flat.append(path.substr(i, 2));
      i += 2;
      continue;
    }
    const char c = path[i] == '/' ? '\\' : path[i];
    ++i;
    if (c == '\\') {
      if (flat.empty()) continue;
      if (i < path.size() && path[i] == '\\') ++i;
    }
    flat += c;
  }

  // The components, folded on a stack as the folders are walked, each once:
  // "." and an empty component inside the name name no folder and are dropped,
  // a ".." folds the folder before it; a drive is no folder, so a ".." never
  // folds one away, and a climb above the start stays. A "\\" inside quotes or
  // brackets does not separate. The stack is the result itself and where each
  // of its components starts.
  std::string out;
  out.reserve(flat.size());
  std::vector<size_t> starts;
  const auto take = [&](std::string_view part, bool last) {
    if (part == "." || (part.empty() && !last)) return;
    if (part == ".." && !starts.empty()) {
      const std::string_view top = std::string_view(out).substr(starts.back());
      if (top != ".." && top.find(':') == std::string_view::npos) {
        out.resize(starts.back() == 0 ? 0 : starts.back() - 1);
        starts.pop_back();
        return;
      }
    }
    if (!starts.empty()) out += '\\';
    starts.push_back(out.size());
    out.append(part);
  };
  const std::string_view text(flat);
  bool quoted = false;
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < text.size();) {
    const size_t size = SJISCharSize(text, i);
    const char c = text[i];
    i += size;
    if (size == 2) continue;
    if (c == '"') quoted = !quoted;
    else if (c == '{' || c == '(' || c == '[') ++depth;
    else if (c == '}' || c == ')' || c == ']') --depth;
    else if (c == '\\' && depth == 0 && !quoted) {
      take(text.substr(start, i - 1 - start), false);
      start = i;
    }
  }
  if (!text.empty()) take(text.substr(start), true);
  return out;
}

std::string ResolveDataPath(std::string_view relPath) {
  if (relPath.empty()) return {};
  std::string name = NormalizePath(relPath);
  if (!NameAllowed(relPath, name)) return {};
  if (LooseFile(name)) return name;
  for (int i = kPackSlots - 1; i >= 0; --i) {
    for (auto* pack : {localPacks[i].get(), discPacks[i].get()})
      if (pack && pack->Contains(name)) return name;
  }
  if (existsHook && existsHook(name)) return name;
  return {};
}

std::unique_ptr<TMemoryStream> OpenDataStream(std::string_view relPath, TDataUse use, TWholeFileKind kind) {
  if (use != TDataUse::Picture && IsFileImport(relPath)) return nullptr;
  const std::string name = ResolveDataPath(relPath);
  if (name.empty()) return nullptr;
  for (int i = kPackSlots - 1; i >= 0; --i) {
    for (auto* pack : {localPacks[i].get(), discPacks[i].get()})
      if (pack && pack->Contains(name)) return pack->Open(name, WholeFileLimit(kind));
  }
  // A name the hook does not serve is read as a loose file.
  if (openHook)
    if (auto stream = openHook(name)) return stream;
  if (LowerExtension(relPath) == ".s") return nullptr;
  bool overBudget = false;
  auto loose = ReadWholeFileBeneath(name, kind, {}, &overBudget);
  if (overBudget) throw EPackError(name + ": " + kOverBudgetText);
  return loose;
}

std::unique_ptr<TMemoryStream> OpenDataStreamLogged(std::string_view relPath, TDataUse use, TWholeFileKind kind) {
  try {
    return OpenDataStream(relPath, use, kind);
  } catch (const EPackError& e) {
    LogError(e.what());
    return nullptr;
  }
}

void SetExistsHook(TExistsHook hook) { existsHook = std::move(hook); }
void SetOpenHook(TOpenHook hook) { openHook = std::move(hook); }
const TExistsHook& ExistsHook() { return existsHook; }
const TOpenHook& OpenHook() { return openHook; }
void SetPackErrorHook(TPackErrorHook hook) { packErrorHook = std::move(hook); }

} // namespace vel
