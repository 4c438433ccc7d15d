// Parses arbitrary comment lines as loop tags: every loop lands in one of the
// 16 slots, and a line that is no loop tag changes nothing.
#include "devices/ogg_loop_tags.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const uint32_t rate = data[0] * 400u;
  std::vector<std::string> lines;
  std::string line;
  for (size_t i = 1; i < size; ++i) {
    if (data[i] == '\n') {
      lines.push_back(line);
      line.clear();
    } else {
      line += static_cast<char>(data[i]);
    }
  }
  lines.push_back(line);
  const vel::TOggLoopTable table = vel::ParseLoopTags(lines, rate);
  std::vector<std::string> tags;
  for (const std::string& l : lines)
    if (l.find('*') != std::string::npos) tags.push_back(l);
  if (tags.empty() && table != vel::TOggLoopTable{}) std::abort();
  return 0;
}
