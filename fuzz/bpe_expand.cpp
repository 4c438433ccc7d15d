// Expands arbitrary bytes and compares the result with a plain stack expander
// that checks every step: both refuse, or both give the same bytes.
#include "base/bpe_stream.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

class TCursor {
public:
  TCursor(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  bool AtEnd() const { return p_ == end_; }
  // Reads `bytes` little-endian bytes into v; when fewer remain it fails without consuming any
  // input.
  bool Take(size_t bytes, uint32_t& v) {
    if (static_cast<size_t>(end_ - p_) < bytes) return false;
    v = 0;
    for (size_t i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(*p_++) << (8 * i);
    return true;
  }

private:
  const uint8_t* p_;
  const uint8_t* end_;
};

std::optional<Bytes> ExpandStepByStep(const uint8_t* data, size_t size) {
  TCursor in(data, size);
  uint32_t size32 = 0, flags = 0;
  if (!in.Take(4, size32)) return std::nullopt;
  // When the first word is the magic, a flags word and the real size follow; otherwise the first
  // word is the size and flags stay 0.
  if (size32 == vel::kBpeMagic && (!in.Take(4, flags) || !in.Take(4, size32))) return std::nullopt;
  if (size32 > vel::kBpeMaxExpandedSize) return std::nullopt;
  Bytes out(size32);
  size_t written = 0;
  uint32_t left[256], right[256] = {};
  // Each block starts with every code standing for itself, then reads its pair table and its
  // packed data.
  while (!in.AtEnd()) {
    for (uint32_t c = 0; c < 256; ++c) left[c] = c;
    uint32_t c = 0, n = 0;
    if (!in.Take(1, n)) return std::nullopt;
    for (;;) {
      // A count above 127 skips n - 127 codes that stay literal (130 skips 3) and then reads one
      // code; a count of 127 or less reads n + 1 codes in a row.
      if (n > 127) {
        c += n - 127;
        n = 0;
      }
      if (c == 256) break;
      for (uint32_t i = 0; i <= n; ++i, ++c) {
        if (c >= 256 || !in.Take(1, left[c])) return std::nullopt;
        // Only a code whose left differs from itself is a pair, so only such a code carries a
        // right byte.
        if (left[c] != c && !in.Take(1, right[c])) return std::nullopt;
      }
      if (c == 256) break;
      if (c > 256 || !in.Take(1, n)) return std::nullopt;
    }
    uint32_t length = 0;
    // Flag bit 0 selects a 2-byte packed length instead of 4.
    if (!in.Take((flags & 1) ? 2 : 4, length)) return std::nullopt;
    uint32_t stack[256];
    size_t top = 0;
    for (;;) {
      uint32_t b = 0;
      if (top > 0) {
        b = stack[--top];
      } else {
        if (length == 0) break;
        --length;
        if (!in.Take(1, b)) return std::nullopt;
      }
      // Expansion runs on an explicit stack, with right pushed before left so that left comes out
      // first; more than 256 entries, or output past the declared size, is a refusal.
      if (left[b] == b) {
        if (written == out.size()) return std::nullopt;
        out[written++] = static_cast<uint8_t>(b);
      } else {
        if (top + 2 > 256) return std::nullopt;
        stack[top++] = right[b];
        stack[top++] = left[b];
      }
    }
  }
  return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Large declared sizes only cost time: the output is allocated up front.
  TCursor header(data, size);
  uint32_t declared = 0;
  // The size is taken the same way as in the reference: after the magic and flags words when the
  // magic is present.
  if (header.Take(4, declared) && declared == vel::kBpeMagic && header.Take(4, declared)) header.Take(4, declared);
  if (declared > (1u << 20)) return 0;
  auto expanded = vel::BpeDecompress(std::make_unique<vel::TMemoryStream>(data, size));
  const auto expected = ExpandStepByStep(data, size);
  // Both must refuse together, and when both accept, the bytes must be identical.
  if (expected.has_value() != static_cast<bool>(expanded)) std::abort();
  if (expanded && expanded->Bytes() != *expected) std::abort();
  return 0;
}
