// A test stand-in for the optional line-replacement library "DLL\SCRREP.dll",
// built under its own name so that a game never loads it by accident.
//
// SRReplace edits the zero-terminated line in its 1024-byte buffer in place: it
// upper-cases ASCII letters (never the second byte of a two-byte character). A
// line beginning "fill" makes it fill the whole buffer with 'x' and no
// terminating zero, as a careless library might.

#include <cstring>

namespace {
constexpr int kBufferSize = 1024;
bool IsLead(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || b >= 0xE0; }
} // namespace

extern "C" int SRReplace(char* buffer) {
  if (std::strncmp(buffer, "fill", 4) == 0) {
    std::memset(buffer, 'x', kBufferSize);
    return 1;
  }
  for (char* p = buffer; *p; ++p) {
    if (IsLead(static_cast<unsigned char>(*p))) {
      if (!p[1]) break;
      ++p;
    } else if (*p >= 'a' && *p <= 'z') {
      *p = static_cast<char>(*p - 'a' + 'A');
    }
  }
  return 1;
}
