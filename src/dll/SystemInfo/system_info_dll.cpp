// Stand-in for "DLL\SystemInfo.dll": answers text queries about the machine from
// /proc, /sys, uname, statvfs of the game folder (the current folder) and, once
// the program has opened its display through GTK, the display's monitor. Memory
// and disk sizes are decimal numbers of bytes; processor features are "1" or "0".
// The game folder's file system is the one drive, "C" ("DRIVE,drives" lists the
// letters). Keys match without regard to ASCII case; unknown keys get no answer.

#include <gdk/gdk.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace {

using TAnswer = std::optional<std::string>;

constexpr size_t BufferSize = 1024;

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// "name<sep>value" lines of a file; only the first block (up to an empty line)
// when `firstBlock` is set, as /proc/cpuinfo repeats itself per processor.
std::map<std::string, std::string> ReadFields(const char* path, char separator, bool firstBlock) {
  std::map<std::string, std::string> fields;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    if (firstBlock && Trim(line).empty()) break;
    const size_t at = line.find(separator);
    if (at == std::string::npos) continue;
    fields.emplace(Trim(std::string_view(line).substr(0, at)), Trim(std::string_view(line).substr(at + 1)));
  }
  return fields;
}

TAnswer Field(const std::map<std::string, std::string>& fields, const std::string& name) {
  const auto it = fields.find(name);
  if (it == fields.end() || it->second.empty()) return std::nullopt;
  return it->second;
}

// A /proc/meminfo entry ("1234 kB") in bytes.
TAnswer MemoryBytes(const char* name) {
  const auto value = Field(ReadFields("/proc/meminfo", ':', false), name);
  if (!value) return std::nullopt;
  return std::to_string(std::stoull(*value) * 1024);
}

TAnswer DiskBytes(bool total) {
  struct statvfs info {};
  if (statvfs(".", &info) != 0) return std::nullopt;
  const uint64_t blocks = total ? info.f_blocks : info.f_bavail;
  return std::to_string(blocks * info.f_frsize);
}

TAnswer CpuField(const char* name) { return Field(ReadFields("/proc/cpuinfo", ':', true), name); }

TAnswer CpuClock() {
  const auto mhz = CpuField("cpu MHz");
  if (!mhz) return std::nullopt;
  return std::to_string(static_cast<long>(std::stod(*mhz) + 0.5));
}

TAnswer CpuFeature(std::string_view flag) {
  const auto flags = CpuField("flags");
  if (!flags) return std::nullopt;
  const std::string padded = " " + *flags + " ";
  return padded.find(" " + std::string(flag) + " ") != std::string::npos ? "1" : "0";
}

// Size in KB of processor 0's cache of `level` (data or unified, not instruction).
TAnswer CacheKB(int level) {
  for (int index = 0; index < 16; ++index) {
    const std::string folder = "/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index) + "/";
    std::ifstream levelFile(folder + "level");
    if (!levelFile) break;
    int cacheLevel = 0;
    std::string type, size;
    levelFile >> cacheLevel;
    std::ifstream(folder + "type") >> type;
    std::ifstream(folder + "size") >> size;
    if (cacheLevel != level || type == "Instruction" || size.empty()) continue;
    uint64_t kb = std::stoull(size);
    if (size.back() == 'M') kb *= 1024;
    return std::to_string(kb);
  }
  return std::nullopt;
}

TAnswer OsName() {
  if (auto pretty = Field(ReadFields("/etc/os-release", '=', false), "PRETTY_NAME")) {
    std::string_view name = *pretty;
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    return std::string(name);
  }
  struct utsname names {};
  if (uname(&names) != 0) return std::nullopt;
  return std::string(names.sysname);
}

TAnswer Uname(bool release) {
  struct utsname names {};
  if (uname(&names) != 0) return std::nullopt;
  return std::string(release ? names.release : names.version);
}

// The mount point and file-system type holding the game folder: the longest
// mount point of /proc/self/mounts that the folder lies under.
std::optional<std::pair<std::string, std::string>> GameFolderMount() {
  char folder[4096];
  if (!getcwd(folder, sizeof folder)) return std::nullopt;
  const std::string path = std::string(folder) + "/";
  std::ifstream in("/proc/self/mounts");
  std::string device, point, type, rest;
  std::optional<std::pair<std::string, std::string>> best;
  while (in >> device >> point >> type && std::getline(in, rest)) {
    const std::string prefix = point == "/" ? point : point + "/";
    if (path.compare(0, prefix.size(), prefix) != 0) continue;
    if (!best || point.size() > best->first.size()) best = std::make_pair(point, type);
  }
  return best;
}

// The first sound card's long name in /proc/asound/cards (" 0 [ID ]: driver - name").
TAnswer SoundCardName() {
  std::ifstream in("/proc/asound/cards");
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  const size_t at = line.find(" - ");
  if (at == std::string::npos) return std::nullopt;
  const std::string_view name = Trim(std::string_view(line).substr(at + 3));
  if (name.empty()) return std::nullopt;
  return std::string(name);
}

// The primary monitor of the display GTK opened; nothing before that.
GdkMonitor* PrimaryMonitor() {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) return nullptr;
  GdkMonitor* monitor = gdk_display_get_primary_monitor(display);
  return monitor ? monitor : gdk_display_get_monitor(display, 0);
}

TAnswer DisplayField(char field) {
  GdkMonitor* monitor = PrimaryMonitor();
  if (!monitor) return std::nullopt;
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
  const int scale = gdk_monitor_get_scale_factor(monitor);
  switch (field) {
  case 'n': {
    const char* model = gdk_monitor_get_model(monitor);
    if (model && *model) return std::string(model);
    return std::string(gdk_display_get_name(gdk_monitor_get_display(monitor)));
  }
  case 'w': return std::to_string(area.width * scale);
  case 'h': return std::to_string(area.height * scale);
  case 'c': return std::to_string(gdk_visual_get_depth(gdk_screen_get_system_visual(gdk_screen_get_default())));
  default: {
    const int milliHz = gdk_monitor_get_refresh_rate(monitor);
    if (milliHz <= 0) return std::nullopt;
    return std::to_string((milliHz + 500) / 1000);
  }
  }
}

const std::map<std::string, std::function<TAnswer()>>& Answers() {
  static const std::map<std::string, std::function<TAnswer()>> answers{
      {"mem,avail", [] { return MemoryBytes("MemAvailable"); }},
      {"mem,total", [] { return MemoryBytes("MemTotal"); }},
      {"mem,availmemory", [] { return MemoryBytes("MemAvailable"); }},
      {"mem,totalmemory", [] { return MemoryBytes("MemTotal"); }},
      // The swap space plays the page file's part.
      {"mem,availpage", [] { return MemoryBytes("SwapFree"); }},
      {"mem,totalpage", [] { return MemoryBytes("SwapTotal"); }},
      {"drive,avail", [] { return DiskBytes(false); }},
      {"drive,total", [] { return DiskBytes(true); }},
      {"os,name", [] { return OsName(); }},
      {"os,build", [] { return Uname(true); }},
      {"os,csdversion", [] { return Uname(false); }},
      {"cpu,name", [] { return CpuField("model name"); }},
      {"cpu,famiry", [] { return CpuField("cpu family"); }},
      {"cpu,model", [] { return CpuField("model"); }},
      {"cpu,stepping", [] { return CpuField("stepping"); }},
      {"cpu,vender", [] { return CpuField("vendor_id"); }},
      {"cpu,clock", [] { return CpuClock(); }},
      {"cpu,l1cache", [] { return CacheKB(1); }},
      {"cpu,l2cache", [] { return CacheKB(2); }},
      {"cpu,mmx", [] { return CpuFeature("mmx"); }},
      {"cpu,sse", [] { return CpuFeature("sse"); }},
      {"cpu,sse2", [] { return CpuFeature("sse2"); }},
      {"cpu,3dnow", [] { return CpuFeature("3dnow"); }},
      {"cpu,htt", [] { return CpuFeature("ht"); }},
      {"cpu,x8664", [] { return CpuFeature("lm"); }},
      {"display,name,0", [] { return DisplayField('n'); }},
      {"display,width", [] { return DisplayField('w'); }},
      {"display,height", [] { return DisplayField('h'); }},
      {"display,color", [] { return DisplayField('c'); }},
      {"display,refresh", [] { return DisplayField('r'); }},
      {"sound,name,0", [] { return SoundCardName(); }},
      {"drive,drives", []() -> TAnswer { return "C"; }},
      {"drive,name,c", []() -> TAnswer {
         if (auto mount = GameFolderMount()) return mount->first;
         return std::nullopt;
       }},
      {"drive,type,c", []() -> TAnswer { return "Fixed"; }},
      {"drive,avail,c", [] { return DiskBytes(false); }},
      {"drive,total,c", [] { return DiskBytes(true); }},
      {"drive,filesystem,c", []() -> TAnswer {
         if (auto mount = GameFolderMount()) return mount->second;
         return std::nullopt;
       }},
  };
  return answers;
}

} // namespace

// Writes the answer for `key` into the 1024-byte `buffer` (cut to fit with its
// terminating NUL) and returns nonzero, or returns 0 when there is none.
extern "C" __attribute__((visibility("default"))) int32_t Get(const char* key, char* buffer) {
  if (!key || !buffer) return 0;
  const auto& answers = Answers();
  const auto it = answers.find(Lower(key));
  if (it == answers.end()) return 0;
  TAnswer answer;
  try {
    answer = it->second();
  } catch (const std::exception&) {
    return 0; // a field that is not a number
  }
  if (!answer) return 0;
  const size_t length = std::min(answer->size(), BufferSize - 1);
  std::memcpy(buffer, answer->data(), length);
  buffer[length] = '\0';
  return 1;
}
