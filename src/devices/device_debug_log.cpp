/*
 * Writes each message as a five-digit, zero-padded numbered line, and only the first line asks the
 * file to start afresh.
 */
#include "devices/device_debug_log.h"

#include <cstdio>

namespace vel {

void TDeviceDebugLog::Write(std::string_view message) {
  ++lines_;
  char number[16];
  std::snprintf(number, sizeof number, "%.5d", lines_);
  file_.Write("debug#" + std::string(number) + " ... " + std::string(message) + "\r\n", lines_ == 1);
}

} // namespace vel
