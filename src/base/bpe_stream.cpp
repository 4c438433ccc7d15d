#include "base/bpe_stream.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace vel {

namespace {

// Each block's pair table gives every byte code 0..255 either itself (a
// literal) or a pair of codes (left, right) that it expands to, left first.

constexpr size_t kBlockBytes = 8192;
constexpr int kBlockValues = 200;
constexpr int kPairSlots = 8192;
constexpr int kLiteralRunMax = 127;

using TBytes16 = uint8_t __attribute__((vector_size(16)));

void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Counts of the byte pairs in one block, in an open-addressed table whose
// slots stay taken once counted: a count never drops below 1 again.
class TPairCounts {
public:
  void Clear() {
    std::memset(count_, 0, sizeof count_);
    full_ = false;
  }

  // Slot holding (a, b), or a free slot now stamped with it; -1 (and the table
  // is marked full) when every slot holds another counted pair.
  int Find(uint8_t a, uint8_t b) {
    int slot = (a ^ (b << 5)) & (kPairSlots - 1);
    for (int probes = 0; probes < kPairSlots; ++probes) {
      if (count_[slot] == 0 || (left_[slot] == a && right_[slot] == b)) {
        left_[slot] = a;
        right_[slot] = b;
        return slot;
      }
      slot = (slot + 1) & (kPairSlots - 1);
    }
    full_ = true;
    return -1;
  }

  void Increment(uint8_t a, uint8_t b) {
    const int slot = Find(a, b);
    if (slot >= 0 && count_[slot] < 255) ++count_[slot];
  }

  void Decrement(uint8_t a, uint8_t b) {
    const int slot = Find(a, b);
    if (slot >= 0 && count_[slot] > 1) --count_[slot];
  }

  // The slot with the highest count, the lowest such slot on ties; -1 when no
  // pair occurs three times.
  int Best() const {
    TBytes16 top = {};
    for (int i = 0; i < kPairSlots; i += 16) {
      TBytes16 v;
      std::memcpy(&v, count_ + i, sizeof v);
      top = v > top ? v : top;
    }
    uint8_t best = 0;
    for (int i = 0; i < 16; ++i) best = std::max<uint8_t>(best, top[i]);
    if (best < 3) return -1;
    return static_cast<int>(static_cast<const uint8_t*>(std::memchr(count_, best, kPairSlots)) - count_);
  }

  void SetCount(int slot, uint8_t value) { count_[slot] = value; }
  uint8_t Left(int slot) const { return left_[slot]; }
  uint8_t Right(int slot) const { return right_[slot]; }
  bool Full() const { return full_; }

private:
  uint8_t count_[kPairSlots];
  uint8_t left_[kPairSlots];
  uint8_t right_[kPairSlots];
  bool full_ = false;
};

class TCompressor {
public:
  // Packs the next block of [in, end) onto `out` and returns where it stopped.
  const uint8_t* Block(const uint8_t* in, const uint8_t* end, std::vector<uint8_t>& out) {
    in = ReadBlock(in, end);
    FindPairs();
    WriteTable(out);
    out.push_back(static_cast<uint8_t>(length_));
    out.push_back(static_cast<uint8_t>(length_ >> 8));
    out.insert(out.end(), block_, block_ + length_);
    return in;
  }

private:
  // Takes bytes until the block is full or holds its 200th distinct value;
  // right_[] marks the values seen until codes are assigned.
  const uint8_t* ReadBlock(const uint8_t* in, const uint8_t* end) {
    pairs_.Clear();
    for (int c = 0; c < 256; ++c) {
      left_[c] = static_cast<uint8_t>(c);
      right_[c] = 0;
    }
    length_ = 0;
    int distinct = 0;
    while (length_ < kBlockBytes && distinct < kBlockValues && in < end) {
      const uint8_t b = *in++;
      if (!right_[b]) {
        right_[b] = 1;
        ++distinct;
      }
      if (length_ > 0) pairs_.Increment(block_[length_ - 1], b);
      block_[length_++] = b;
    }
    return in;
  }

  // Gives unused codes, from 255 down, to the most frequent pairs until no
  // code is left or no pair occurs three times. When the pair table fills up
  // the counts can no longer be kept, so the search ends after that pass.
  void FindPairs() {
    int code = 255;
    for (;;) {
      while (code >= 0 && !(left_[code] == code && right_[code] == 0)) --code;
      if (code < 0) return;
      const int slot = pairs_.Best();
      if (slot < 0) return;
      const uint8_t a = pairs_.Left(slot), b = pairs_.Right(slot);
      Replace(a, b, static_cast<uint8_t>(code));
      left_[code] = a;
      right_[code] = b;
      pairs_.SetCount(slot, 1);
      if (pairs_.Full()) return;
    }
  }

  // Replaces each (a, b), left to right without overlap, by `code`, moving the
  // counts of the neighbouring pairs over to the code.
  void Replace(uint8_t a, uint8_t b, uint8_t code) {
    size_t w = 0, r = 0;
    while (r < length_) {
      const auto* found = static_cast<const uint8_t*>(std::memchr(block_ + r, a, length_ - r));
      const size_t at = found ? static_cast<size_t>(found - block_) : length_;
      if (w != r) std::memmove(block_ + w, block_ + r, at - r);
      w += at - r;
      r = at;
      if (r == length_) break;
      if (r + 1 < length_ && block_[r + 1] == b) {
        if (w > 0) {
          pairs_.Decrement(block_[w - 1], a);
          pairs_.Increment(block_[w - 1], code);
        }
        if (r + 2 < length_) {
          pairs_.Decrement(b, block_[r + 2]);
          pairs_.Increment(code, block_[r + 2]);
        }
        block_[w++] = code;
        r += 2;
      } else {
        block_[w++] = block_[r++];
      }
    }
    length_ = w;
  }

  bool IsPair(int c) const { return left_[c] != c; }

  // Groups: a count byte above 127 skips that many less 127 literal codes;
  // then count + 1 entries follow, a pair's entry with its right byte. A lone
  // literal between pairs is carried inside the pairs' group.
  void WriteTable(std::vector<uint8_t>& out) const {
    int c = 0;
    while (c < 256) {
      int n = 0;
      if (!IsPair(c)) {
        int run = 0;
        while (run < kLiteralRunMax && c < 256 && !IsPair(c)) {
          ++run;
          ++c;
        }
        out.push_back(static_cast<uint8_t>(kLiteralRunMax + run));
        if (c == 256) return;
      } else {
        int next = c + 1;
        while ((n < 127 && next < 256 && IsPair(next)) || (n < 125 && next < 254 && IsPair(next + 1))) {
          ++n;
          ++next;
        }
        out.push_back(static_cast<uint8_t>(n));
      }
      for (int i = 0; i <= n; ++i, ++c) {
        out.push_back(left_[c]);
        if (IsPair(c)) out.push_back(right_[c]);
      }
    }
  }

  TPairCounts pairs_;
  uint8_t block_[kBlockBytes];
  size_t length_ = 0;
  uint8_t left_[256];
  uint8_t right_[256];
};

// Reads little-endian fields from a span, refusing to pass its end.
class TSpanReader {
public:
  TSpanReader(const uint8_t* p, size_t size) : p_(p), end_(p + size) {}

  bool AtEnd() const { return p_ == end_; }
  size_t Remaining() const { return static_cast<size_t>(end_ - p_); }
  const uint8_t* Position() const { return p_; }
  void Skip(size_t count) { p_ += count; }

  bool U8(uint8_t& v) {
    if (p_ == end_) return false;
    v = *p_++;
    return true;
  }

  bool Word(size_t bytes, uint32_t& v) {
    if (Remaining() < bytes) return false;
    v = 0;
    for (size_t i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(p_[i]) << (8 * i);
    p_ += bytes;
    return true;
  }

private:
  const uint8_t* p_;
  const uint8_t* end_;
};

// Expands blocks into a pre-sized output. Before a block's bytes are expanded
// every code's expanded length and stack need are worked out once, so a code
// that would overflow the 256-entry stack, expand without end or pass the
// declared size is refused before anything of it is written; short
// expansions are copied from a table in one move.
class TExpander {
public:
  TExpander(uint8_t* out, size_t size) : out_(out), end_(out + size) {}

  bool Block(TSpanReader& in, size_t lengthBytes) {
    if (!ReadTable(in)) return false;
    uint32_t length = 0;
    if (!in.Word(lengthBytes, length) || length > in.Remaining()) return false;
    Prepare();
    const uint8_t* p = in.Position();
    const uint8_t* const packedEnd = p + length;
    in.Skip(length);
    uint8_t* out = out_;
    for (; p < packedEnd; ++p) {
      const uint8_t c = *p;
      const uint32_t n = length_[c];
      const size_t room = static_cast<size_t>(end_ - out);
      if (n <= kInline && room >= kInline) {
        std::memcpy(out, inline_[c], kInline);
        out += n;
        continue;
      }
      if (n > room) return false;
      if (n <= kInline) {
        std::memcpy(out, inline_[c], n);
        out += n;
      } else {
        out = ExpandLong(c, out);
      }
    }
    out_ = out;
    return true;
  }

  // Output the blocks did not reach stays zero; clears what the last whole
  // table copy wrote past the end of the expanded bytes.
  void Finish() {
    const size_t room = static_cast<size_t>(end_ - out_);
    if (room > 0) std::memset(out_, 0, std::min<size_t>(kInline, room));
  }

private:
  static constexpr uint32_t kInline = 16;
  static constexpr uint32_t kStackSize = 256;
  // Stands for any length the output can never take.
  static constexpr uint32_t kTooLong = kBpeMaxExpandedSize + 1;
  enum : uint8_t { kUnknown, kActive, kDone };

  bool ReadTable(TSpanReader& in) {
    for (int c = 0; c < 256; ++c) left_[c] = static_cast<uint8_t>(c);
    int c = 0;
    uint8_t n = 0;
    if (!in.U8(n)) return false;
    for (;;) {
      if (n > 127) {
        c += n - 127;
        n = 0;
      }
      if (c == 256) return true;
      if (c + n + 1 > 256) return false;
      for (int i = 0; i <= n; ++i, ++c) {
        if (!in.U8(left_[c])) return false;
        if (left_[c] != c && !in.U8(right_[c])) return false;
      }
      if (c == 256) return true;
      if (!in.U8(n)) return false;
    }
  }

  void Prepare() {
    for (int c = 0; c < 256; ++c) {
      if (left_[c] == c) {
        state_[c] = kDone;
        length_[c] = 1;
        depth_[c] = 0;
        inline_[c][0] = static_cast<uint8_t>(c);
      } else {
        state_[c] = kUnknown;
      }
    }
    for (int c = 0; c < 256; ++c)
      if (state_[c] == kUnknown) Resolve(static_cast<uint8_t>(c));
  }

  // A pair's stack need is max(2, 1 + need of left, need of right); a pair
  // that reaches itself never ends and counts as too long.
  void Resolve(uint8_t c) {
    state_[c] = kActive;
    const uint8_t l = left_[c], r = right_[c];
    if (state_[l] == kUnknown) Resolve(l);
    if (state_[r] == kUnknown) Resolve(r);
    uint32_t length = kTooLong;
    if (state_[l] == kDone && state_[r] == kDone) {
      length = std::min(kTooLong, length_[l] + length_[r]);
      depth_[c] = static_cast<uint16_t>(std::max({2, depth_[l] + 1, static_cast<int>(depth_[r])}));
      if (depth_[c] > kStackSize) length = kTooLong;
    }
    length_[c] = length;
    if (length <= kInline) {
      std::memcpy(inline_[c], inline_[l], length_[l]);
      std::memcpy(inline_[c] + length_[l], inline_[r], length_[r]);
    }
    state_[c] = kDone;
  }

  // A code checked to fit the stack and the output; returns the end of its bytes.
  uint8_t* ExpandLong(uint8_t c, uint8_t* out) const {
    uint8_t stack[kStackSize];
    uint32_t top = 0;
    stack[top++] = c;
    while (top > 0) {
      const uint8_t x = stack[--top];
      if (length_[x] <= kInline) {
        std::memcpy(out, inline_[x], length_[x]);
        out += length_[x];
      } else {
        stack[top++] = right_[x];
        stack[top++] = left_[x];
      }
    }
    return out;
  }

  uint8_t* out_;
  uint8_t* end_;
  uint8_t left_[256];
  uint8_t right_[256];
  uint8_t state_[256];
  uint16_t depth_[256];
  uint32_t length_[256];
  uint8_t inline_[256][kInline];
};

std::unique_ptr<TMemoryStream> ExpandBlocks(TSpanReader& in, size_t lengthBytes, uint32_t size) {
  if (size > kBpeMaxExpandedSize) return nullptr;
  auto output = std::make_unique<TMemoryStream>();
  output->SetSize(size);
  auto expander = std::make_unique<TExpander>(output->Memory(), size);
  while (!in.AtEnd())
    if (!expander->Block(in, lengthBytes)) return nullptr;
  expander->Finish();
  return output;
}

} // namespace

std::unique_ptr<TMemoryStream> BpeCompress(std::unique_ptr<TMemoryStream> input) {
  if (!input) return nullptr;
  const uint8_t* in = input->Memory();
  const uint8_t* end = in + input->Size();
  std::vector<uint8_t> out;
  out.reserve(static_cast<size_t>(input->Size()) + 1024);
  PutU32(out, kBpeMagic);
  PutU32(out, 1);
  PutU32(out, static_cast<uint32_t>(input->Size()));
  auto compressor = std::make_unique<TCompressor>();
  while (in < end) in = compressor->Block(in, end, out);
  return std::make_unique<TMemoryStream>(std::move(out));
}

namespace {

struct TBpeHeader {
  uint32_t flags = 0;
  uint32_t size = 0;
};

// Reads the header words of a compressed stream; false when cut short.
bool ReadHeader(TSpanReader& in, TBpeHeader& header) {
  uint32_t first = 0;
  if (!in.Word(4, first)) return false;
  if (first != kBpeMagic) {
    header.size = first;
    return true;
  }
  return in.Word(4, header.flags) && in.Word(4, header.size);
}

} // namespace

uint32_t BpeDeclaredSize(const TMemoryStream& input) {
  TSpanReader in(input.Memory(), static_cast<size_t>(input.Size()));
  TBpeHeader header;
  return ReadHeader(in, header) ? header.size : 0;
}

std::unique_ptr<TMemoryStream> BpeDecompress(std::unique_ptr<TMemoryStream> input) {
  if (!input) return nullptr;
  TSpanReader in(input->Memory(), static_cast<size_t>(input->Size()));
  TBpeHeader header;
  if (!ReadHeader(in, header)) return nullptr;
  return ExpandBlocks(in, (header.flags & 1) ? 2 : 4, header.size);
}

std::unique_ptr<TMemoryStream> BpeExpandBlocks(const uint8_t* data, size_t size, uint32_t expandedSize) {
  TSpanReader in(data, size);
  return ExpandBlocks(in, 4, expandedSize);
}

std::unique_ptr<TMemoryStream> BpeCompressStream(std::unique_ptr<TMemoryStream> input, bool decompress) {
  return decompress ? BpeDecompress(std::move(input)) : BpeCompress(std::move(input));
}

} // namespace vel
