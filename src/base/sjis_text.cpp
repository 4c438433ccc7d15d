/*
 * Character-wise operations over Shift-JIS text: each walks the bytes with SJISCharSize, so
 * positions advance by whole characters, and character indices count from 1.
 */
#include "base/sjis_text.h"

namespace vel {

int SJISLength(std::string_view s) {
  int count = 0;
  for (size_t i = 0; i < s.size(); i += SJISCharSize(s, i)) ++count;
  return count;
}

std::string SJISCopy(std::string_view s, int start, int count) {
  // A start below 1 is moved to 1, so SJISCopy("abc", 0, 2) gives "ab": indices 1 and 2 are taken,
  // and the loop stops at index 3.
  if (count <= 0) return {};
  if (start < 1) start = 1;
  std::string out;
  int index = 1;
  // Counted from start: start + count overflows for the largest counts.
  for (size_t i = 0; i < s.size() && index - start < count; ++index) {
    const size_t size = SJISCharSize(s, i);
    if (index >= start) out.append(s.substr(i, size));
    i += size;
  }
  return out;
}

int SJISPos(std::string_view sub, std::string_view s) {
  if (sub.empty()) return 0;
  int index = 1;
  for (size_t i = 0; i < s.size(); ++index) {
    // A match is tested only where a character starts, so a second byte that equals the first byte
    // of sub is never matched.
    if (s.compare(i, sub.size(), sub) == 0) return index;
    i += SJISCharSize(s, i);
  }
  return 0;
}

std::string SJISLowerCase(std::string_view s) {
  std::string out(s);
  for (size_t i = 0; i < out.size();) {
    const size_t size = SJISCharSize(out, i);
    if (size == 1 && out[i] >= 'A' && out[i] <= 'Z') out[i] = static_cast<char>(out[i] - 'A' + 'a');
    i += size;
  }
  return out;
}

bool SJISSameText(std::string_view a, std::string_view b) {
  // Lowering changes no byte lengths, so unequal lengths settle the answer without making the two
  // copies.
  return a.size() == b.size() && SJISLowerCase(a) == SJISLowerCase(b);
}

} // namespace vel
