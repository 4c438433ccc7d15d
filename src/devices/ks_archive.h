#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string_view>

#include "base/stream.h"

namespace vel {

// The component library's single-file archive: a 256-byte header (method,
// "KSA0", entry count), a directory of 268-byte entries (offset, stored size,
// expanded size, 256-byte ID) and the entries' data, byte-pair encoded when
// the method is 1 and stored otherwise.
class EKSAError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

constexpr size_t kKsaHeaderSize = 256;
constexpr size_t kKsaEntrySize = 268;

// Bytes 4-7 of the header are "KSA0".
bool KsaCheckHeader(const uint8_t (&header)[kKsaHeaderSize]);

// The entry whose ID equals `id` without regard to ASCII letter case (the
// first such entry), as a new memory stream at position 0. Throws EKSAError
// for data that is not a well-formed archive and for a missing ID. A stored
// entry yields its stored bytes, no more than its expanded size.
std::unique_ptr<TMemoryStream> KsaExtractFromStream(TStream& stream, std::string_view id);
// As above from the archive file `name`; failure to open it throws EStreamError.
std::unique_ptr<TMemoryStream> KsaExtractFromFile(const std::filesystem::path& name, std::string_view id);

} // namespace vel
