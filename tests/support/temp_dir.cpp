/*
 * Makes a uniquely named temporary folder, removes it recursively on destruction, and writes or
 * reads files relative to it.
 */
#include "support/temp_dir.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace vel::test {

TTempDir::TTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vel-test-XXXXXX").string();
  // mkdtemp replaces the trailing XXXXXX in place and creates the folder; on failure the
  // constructor throws.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
  path_ = pattern;
}

TTempDir::~TTempDir() {
  std::error_code ec;
  // Takes an error_code so a failed removal cannot throw out of the destructor.
  std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TTempDir::Write(const std::filesystem::path& relative, std::string_view bytes) const {
  const auto full = path_ / relative;
  std::filesystem::create_directories(full.parent_path());
  // Truncates, so a file that already exists is replaced whole.
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return full;
}

std::string TTempDir::Read(const std::filesystem::path& relative) const {
  std::ifstream in(path_ / relative, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

} // namespace vel::test
