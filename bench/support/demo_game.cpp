#include "demo_game.h"

#include "platform/sjis.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace vel::bench {

void CopyDemoAsBuilt(const std::filesystem::path& folder) {
  std::filesystem::copy(std::filesystem::canonical("/proc/self/exe").parent_path() / "as-built" / "demo", folder,
                        std::filesystem::copy_options::recursive);
}

std::string DemoGameDatWithoutStartupMenu() {
  std::ifstream in(std::filesystem::path(VEL_SOURCE_DIR) / "examples" / "demo" / "data" / "System" / "etc" /
                   "Game.dat");
  std::stringstream text;
  text << in.rdbuf();
  std::string game = text.str();
  const std::string off = "ConfigStartupSkip=False";
  const size_t at = game.find(off);
  if (at == std::string::npos) std::abort();
  game.replace(at, off.size(), "ConfigStartupSkip=True");
  const auto sjis = Utf8ToSjis(game);
  if (!sjis) std::abort();
  return *sjis;
}

} // namespace vel::bench
