#include "devices/ffmpeg_library.h"

#include "platform/library_loader.h"
#include "platform/terminal_text.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vel {

namespace {

#define VEL_STRINGIFY(x) #x
#define VEL_SONAME(library, major) "lib" library ".so." VEL_STRINGIFY(major)

// libavformat brings libavcodec and libavutil with it; a function is looked
// up in each library with what it depends on.
std::vector<std::unique_ptr<TLibrary>> LoadLibraries(std::string& reason) {
  std::vector<std::unique_ptr<TLibrary>> libraries;
  for (const char* soname : {VEL_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR),
                             VEL_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),
                             VEL_SONAME("swresample", LIBSWRESAMPLE_VERSION_MAJOR)}) {
    std::unique_ptr<TLibrary> library = TLibrary::OpenSystem(soname, reason);
    if (!library) return {};
    libraries.push_back(std::move(library));
  }
  return libraries;
}

template <typename TFunction>
bool Find(const std::vector<std::unique_ptr<TLibrary>>& libraries, const char* name, TFunction& function,
          std::string& reason) {
  for (const auto& library : libraries) {
    if (void* symbol = library->Symbol(name)) {
      function = reinterpret_cast<TFunction>(symbol);
      return true;
    }
  }
  reason = std::string("no function ") + name;
  return false;
}

// Loaded once for the process and never unloaded (nor destroyed at exit,
// where a loading thread may still be at work): decoders may live until the
// program ends.
const TFFmpeg* Load() {
  std::string reason;
  static const auto* const libraries = new std::vector<std::unique_ptr<TLibrary>>(LoadLibraries(reason));
  static TFFmpeg table;
  bool found = !libraries->empty();
#define VEL_FFMPEG_FIND(name) found = found && Find(*libraries, #name, table.name, reason);
  VEL_FFMPEG_FUNCTIONS(VEL_FFMPEG_FIND)
#undef VEL_FFMPEG_FIND
  if (found) return &table;
  const std::string line = "vel: movies cannot be played: " + TerminalSafe(reason) + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  return nullptr;
}

std::once_flag loadOnce;
const TFFmpeg* loaded = nullptr;

} // namespace

const TFFmpeg* FFmpeg() {
  std::call_once(loadOnce, [] { loaded = Load(); });
  return loaded;
}

void PrefetchFFmpeg() { std::thread([] { FFmpeg(); }).detach(); }

} // namespace vel
