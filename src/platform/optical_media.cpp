/*
 * Lists the mount points of iso9660 and udf file systems by reading the mounts file line by line.
 * The file's path is shared state under mountsLock; it is copied out before reading, so the read
 * itself holds no lock.
 */
#include "platform/optical_media.h"

#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

namespace vel {

namespace {

std::mutex mountsLock;
std::filesystem::path mountsFile = "/proc/self/mounts"; // guarded by mountsLock

// Undoes the octal escapes ("\040" for a blank) of a field of the mounts file.
std::string Unescape(const std::string& field) {
  std::string out;
  for (size_t i = 0; i < field.size(); ++i) {
    // Only a backslash followed by three octal digits is decoded, so "a\040b" becomes "a b"; any
    // other backslash is copied as is.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string digits = field.substr(i + 1, 3);
      if (digits.find_first_not_of("01234567") == std::string::npos) {
        out += static_cast<char>(std::stoi(digits, nullptr, 8));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

} // namespace

void SetMountsFile(const std::filesystem::path& path) {
  std::lock_guard guard(mountsLock);
  mountsFile = path;
}

std::vector<std::filesystem::path> OpticalMountPoints() {
  std::filesystem::path file;
  {
    std::lock_guard guard(mountsLock);
    file = mountsFile;
  }
  std::vector<std::filesystem::path> points;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string device, mountPoint, type;
    // Lines with fewer than three fields are skipped; a missing or unreadable file gives an empty
    // list.
    if (!(fields >> device >> mountPoint >> type)) continue;
    if (type == "iso9660" || type == "udf") points.emplace_back(Unescape(mountPoint));
  }
  return points;
}

} // namespace vel
