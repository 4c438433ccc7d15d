/*
 * Reads entries from a Kestrel Archive: a header with the method at 0, the signature at 4 and the
 * entry count at 8, then fixed-size directory entries holding offset, stored size, expanded size
 * and a 256-byte name at 12. Extraction reads the whole directory, takes the first entry whose
 * name SJISSameText matches to the id, and reads its data at an offset counted from where the
 * archive starts in the stream. Method 1 data is BPE-expanded; any other method is returned as
 * stored. Every malformed case throws EKSAError.
 */
#include "devices/ks_archive.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/bpe_stream.h"
#include "base/sjis_text.h"
#include "platform/sjis.h"

namespace vel {

namespace {

uint32_t U32At(const uint8_t* p) {
  // Little-endian.
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

[[noreturn]] void ThrowBadData() { throw EKSAError(Sjis("Kestrel Archiveの扱えるデータではありません")); }

void ReadOrRefuse(TStream& stream, void* buffer, size_t count) {
  if (stream.Read(buffer, count) != count) ThrowBadData();
}

} // namespace

bool KsaCheckHeader(const uint8_t (&header)[kKsaHeaderSize]) { return std::memcmp(header + 4, "KSA0", 4) == 0; }

std::unique_ptr<TMemoryStream> KsaExtractFromStream(TStream& stream, std::string_view id) {
  const int64_t start = stream.Position();
  const int64_t available = stream.Size() - start;
  uint8_t header[kKsaHeaderSize];
  ReadOrRefuse(stream, header, sizeof header);
  if (!KsaCheckHeader(header)) ThrowBadData();
  const uint32_t method = U32At(header);
  const uint64_t count = U32At(header + 8);
  // The whole directory must lie inside the archive before any of it is read.
  if (count > static_cast<uint64_t>(available - static_cast<int64_t>(kKsaHeaderSize)) / kKsaEntrySize)
    ThrowBadData();
  std::vector<uint8_t> directory(static_cast<size_t>(count) * kKsaEntrySize);
  ReadOrRefuse(stream, directory.data(), directory.size());

  for (size_t i = 0; i < count; ++i) {
    const uint8_t* entry = directory.data() + i * kKsaEntrySize;
    const char* name = reinterpret_cast<const char*>(entry + 12);
    // An ID without a terminator ends with its 256-byte field.
    if (!SJISSameText(std::string_view(name, strnlen(name, 256)), id)) continue;
    const uint64_t offset = U32At(entry);
    const uint64_t stored = U32At(entry + 4);
    const uint32_t expanded = U32At(entry + 8);
    // Comparing the stored size with what remains after the offset, instead of adding them, cannot
    // overflow.
    if (offset > static_cast<uint64_t>(available) || stored > static_cast<uint64_t>(available) - offset)
      ThrowBadData();
    // Data that is not expanded is read up to its expanded size at most.
    std::vector<uint8_t> data(static_cast<size_t>(method == 1 ? stored : std::min<uint64_t>(stored, expanded)));
    stream.SetPosition(start + static_cast<int64_t>(offset));
    ReadOrRefuse(stream, data.data(), data.size());
    if (method != 1) return std::make_unique<TMemoryStream>(std::move(data));
    auto out = BpeExpandBlocks(data.data(), data.size(), expanded);
    if (!out) ThrowBadData();
    return out;
  }
  // No entry matched: the error names the id.
  throw EKSAError(Sjis("アーカイブ内には指定されたID '") + std::string(id) + Sjis("' を持つデータが見つかりません"));
}

std::unique_ptr<TMemoryStream> KsaExtractFromFile(const std::filesystem::path& name, std::string_view id) {
  TFileStream file(name, TFileMode::OpenRead);
  return KsaExtractFromStream(file, id);
}

} // namespace vel
