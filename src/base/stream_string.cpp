/*
 * Writes and reads the length-prefixed text of saved records; the u16 length goes through
 * TStream's little-endian field writer and reader.
 */
#include "base/stream_string.h"

#include "base/sjis_text.h"
#include "base/stream.h"

#include <atomic>
#include <cstdio>

namespace vel {

void WriteStreamString(TStream* stream, std::string_view s) {
  if (!stream) return;
  size_t length = 0;
  while (length < s.size()) {
    // Advancing by whole characters keeps a two-byte character whole: a character at bytes 65534
    // and 65535 makes next 65536, so length stays 65534.
    const size_t next = length + SJISCharSize(s, length);
    if (next > 0xFFFF) break;
    length = next;
  }
  if (length < s.size()) {
    // One process-wide flag, exchanged atomically, lets only the first cut be reported, even
    // across threads.
    static std::atomic<bool> said{false};
    if (!said.exchange(true))
      std::fprintf(stderr, "vel: a text of %zu bytes is saved as its first %zu bytes, the most a saved text holds\n",
                   s.size(), length);
  }
  stream->WriteU16(static_cast<uint16_t>(length));
  stream->WriteBuffer(s.data(), length);
}

bool ReadStreamString(TStream* stream, std::string& s) {
  // An absent stream counts as success.
  if (!stream) return true;
  uint16_t length = 0;
  if (!stream->TryReadU16(length)) {
    s.clear();
    return false;
  }
  s.resize(length);
  const size_t got = stream->Read(s.data(), length);
  // After a short read, only the bytes delivered are kept.
  s.resize(got);
  return got == length;
}

} // namespace vel
