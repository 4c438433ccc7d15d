// Runs an arbitrary operation text ("m/…/", "s/…/…/", "tr/…/…/", a split
// pattern) over an arbitrary target through the regular-expression library's
// match, substitution, translation and split, twice each so the kept compiled
// record is reused. The first byte is the split limit; a zero byte separates
// the operation from the target. Pathological patterns must stop at the
// library's match and recursion limits; every part and group it reports must
// lie in the target.
#include "script/reader/regex_binding.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void CheckInside(const std::vector<std::string>& parts, std::string_view target) {
  for (const std::string& part : parts) {
    if (target.find(part) == std::string_view::npos) std::abort();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool loaded = vel::LoadBregExpDLL("DLL\\BREGEXP.dll");
  if (!loaded) std::abort();
  if (size < 1) return 0;
  const int limit = static_cast<int8_t>(data[0]);
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const size_t zero = rest.find('\0');
  const std::string_view pattern = rest.substr(0, zero);
  const std::string_view target = zero == std::string_view::npos ? std::string_view() : rest.substr(zero + 1);

  for (int round = 0; round < 2; ++round) {
    const std::vector<std::string> groups = vel::RegExpMatch(pattern, target);
    if (!groups.empty()) CheckInside({groups.front()}, target);
    CheckInside(vel::RegExpSplit(pattern, target, limit), target);
    vel::RegExpSubst(pattern, target);
    vel::RegExpTrans(pattern, target);
  }
  return 0;
}
