// Reads arbitrary bytes as a checksummed stream; a payload that is accepted
// must fit the input, carry the right checksum and survive a rewrite.
#include "base/checked_stream.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vel::TMemoryStream source(data, size);
  auto payload = vel::ReadCheckedStream(&source);
  if (!payload) return 0;
  if (payload->Size() + 12 > static_cast<int64_t>(size)) std::abort();
  vel::TMemoryStream rewritten;
  if (!vel::WriteCheckedStream(payload.get(), &rewritten)) std::abort();
  if (rewritten.Bytes() != std::vector<uint8_t>(data, data + rewritten.Size())) std::abort();
  return 0;
}
