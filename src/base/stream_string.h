#pragma once
#include <string>
#include <string_view>

namespace vel {

class TStream;

// The stream string of every saved record: a u16 little-endian byte length, then
// the bytes. A text longer than 65535 bytes is stored as its first 65535 bytes or
// fewer, cut on a character boundary; the first such cut in a run is said on
// standard error. Nothing happens for an absent stream.
void WriteStreamString(TStream* stream, std::string_view s);

// Reads a stream string into `s`; nothing for an absent stream (s unchanged).
// Returns false when the stream ended early; `s` then holds only the bytes read.
bool ReadStreamString(TStream* stream, std::string& s);

} // namespace vel
