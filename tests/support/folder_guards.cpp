/*
 * Scope guards for tests: one switches the process's working folder and switches it back, the
 * other lowers the file-size limit and later restores both the limit and the previous SIGXFSZ
 * handler.
 */
#include "support/folder_guards.h"

#include "platform/paths.h"

#include <csignal>

namespace vel::test {

TInFolder::TInFolder(const std::filesystem::path& folder) : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(folder);
  ForgetFolderListing();
}

TInFolder::~TInFolder() {
  std::filesystem::current_path(previous_);
  ForgetFolderListing();
}

TFileSizeLimit::TFileSizeLimit(rlim_t bytes) {
  getrlimit(RLIMIT_FSIZE, &previous_);
  // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of killing the test
  // process.
  previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit = previous_;
  limit.rlim_cur = bytes;
  setrlimit(RLIMIT_FSIZE, &limit);
}

TFileSizeLimit::~TFileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &previous_);
  std::signal(SIGXFSZ, previousHandler_);
}

} // namespace vel::test
