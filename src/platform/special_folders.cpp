#include "platform/special_folders.h"

#include <glib.h>

namespace vel {
namespace {

std::optional<std::string> UserFolder(GUserDirectory folder) {
  // Without an XDG entry the home folder stands in, as the desktop's own files do.
  const gchar* path = g_get_user_special_dir(folder);
  return std::string(path ? path : g_get_home_dir());
}

} // namespace

std::optional<std::string> SpecialFolderPath(int32_t id) {
  switch (id) {
  case 0x00: // the desktop
  case 0x10: // the desktop's folder
    return UserFolder(G_USER_DIRECTORY_DESKTOP);
  case 0x05: // personal documents
    return UserFolder(G_USER_DIRECTORY_DOCUMENTS);
  case 0x0D: return UserFolder(G_USER_DIRECTORY_MUSIC);
  case 0x0E: return UserFolder(G_USER_DIRECTORY_VIDEOS);
  case 0x15: return UserFolder(G_USER_DIRECTORY_TEMPLATES);
  case 0x27: return UserFolder(G_USER_DIRECTORY_PICTURES);
  case 0x28: return std::string(g_get_home_dir());
  case 0x1A: return std::string(g_get_user_config_dir()); // roaming application data
  case 0x1C: return std::string(g_get_user_data_dir());   // local application data
  case 0x20: return std::string(g_get_user_cache_dir());  // the Internet cache
  default: return std::nullopt;
  }
}

} // namespace vel
