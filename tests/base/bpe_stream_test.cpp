/*
 * Checks the byte-pair compressor and expander: exact stream layouts for small inputs (header,
 * expanded size, then per block a pair table, a block length and the packed bytes), the limits
 * that end a block, tie-breaking between equally frequent pairs, a block whose pair slots fill up,
 * pair chains as deep as the expander's stack, refusal of malformed streams, and round trips of
 * generated and real data, also through the checked-stream wrapper. Helpers build little-endian
 * words and pair tables by hand so expected streams compare byte for byte.
 */
#include "base/bpe_stream.h"
#include "base/checked_stream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace vel {
namespace {

using Bytes = std::vector<uint8_t>;

// The text's bytes without a terminator.
Bytes Of(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Low byte first: U16(7) is {7, 0}; U32 puts the low half first.
Bytes U16(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
Bytes U32(uint32_t v) { return Cat({U16(static_cast<uint16_t>(v)), U16(static_cast<uint16_t>(v >> 16))}); }

// Header the compressor writes ahead of the expanded size word.
const Bytes kMagicHeader = {0x31, 0x50, 0x43, 0xFF, 0x01, 0x00, 0x00, 0x00};
// The table of a block without pairs: 127 literals, code 127, 127 literals, code 255.
const Bytes kAllLiterals = {0xFE, 0x7F, 0xFE, 0xFF};

std::unique_ptr<TMemoryStream> Stream(const Bytes& bytes) { return std::make_unique<TMemoryStream>(bytes); }

// An empty result stands for a refused input, so any comparison with a real stream fails.
Bytes Compress(const Bytes& input) {
  auto out = BpeCompressStream(Stream(input), false);
  return out ? out->Bytes() : Bytes{};
}

// Also checks that the expanded stream comes back rewound; nullopt when the expander refuses the
// input.
std::optional<Bytes> Expand(const Bytes& input) {
  auto out = BpeCompressStream(Stream(input), true);
  if (!out) return std::nullopt;
  EXPECT_EQ(out->Position(), 0);
  return out->Bytes();
}

// A pair table written as two groups of 128 entries (no literal runs), with
// the given codes as pairs.
Bytes PairTable(const std::map<int, std::pair<uint8_t, uint8_t>>& pairs) {
  Bytes table;
  // Table layout: a count byte of 127 at codes 0 and 128 says 128 entries follow; an entry equal
  // to its own code is a literal, any other entry is a pair's left byte followed by its right
  // byte.
  for (int c = 0; c < 256; ++c) {
    if (c % 128 == 0) table.push_back(127);
    const auto it = pairs.find(c);
    if (it == pairs.end()) {
      table.push_back(static_cast<uint8_t>(c));
    } else {
      table.push_back(it->second.first);
      table.push_back(it->second.second);
    }
  }
  return table;
}

TEST(BpeCompress, BlockWithoutRepeatedPairsKeepsTheBytes) {
  // Seven distinct bytes form one all-literal block of length 7; empty input gives only the header
  // and size 0, and a null stream is refused.
  EXPECT_EQ(Compress(Of("abcdefg")), Cat({kMagicHeader, U32(7), kAllLiterals, U16(7), Of("abcdefg")}));
  EXPECT_EQ(Compress({}), Cat({kMagicHeader, U32(0)}));
  EXPECT_FALSE(BpeCompress(nullptr));
}

TEST(BpeCompress, EqualCountsTakeTheLowerPairSlotFirst) {
  // "CD" comes first in the data, but (A, B) has the lower home slot and gets
  // code 255; (C, D) gets 254. The lone literal 253 rides in the pairs' group.
  const Bytes packed = {0xFE, 'x', 0xFE, 'y', 0xFE, 'z', 0xFF, 'w', 0xFF, 'v', 0xFF, 'u'};
  // Each of six pairs becomes one code, so 18 input bytes pack into 12.
  EXPECT_EQ(Compress(Of("CDxCDyCDzABwABvABu")),
            Cat({kMagicHeader, U32(18), {0xFE, 0x7F, 0xFD, 'C', 'D', 0x00, 'A', 'B'}, U16(12), packed}));
}

TEST(BpeCompress, BlockEndsAtTheTwoHundredthValue) {
  Bytes input(256);
  for (int i = 0; i < 256; ++i) input[i] = static_cast<uint8_t>(i);
  const Bytes first(input.begin(), input.begin() + 200), rest(input.begin() + 200, input.end());
  // With every byte value present once, the first block takes 200 bytes and the other 56 go to a
  // second all-literal block.
  EXPECT_EQ(Compress(input),
            Cat({kMagicHeader, U32(256), kAllLiterals, U16(200), first, kAllLiterals, U16(56), rest}));
}

TEST(BpeCompress, BlockEndsAt8192Bytes) {
  // Every pair of 100 values side by side: no pair occurs three times.
  Bytes input;
  for (int i = 0; i < 100; ++i)
    for (int j = 0; j < 100; ++j) input.insert(input.end(), {static_cast<uint8_t>(i + 32), static_cast<uint8_t>(j + 32)});
  Bytes expected = Cat({kMagicHeader, U32(20000)});
  for (size_t at = 0; at < input.size(); at += 8192) {
    // 20000 bytes split into blocks of 8192, 8192 and 3616.
    const size_t n = std::min<size_t>(8192, input.size() - at);
    expected = Cat({expected, kAllLiterals, U16(static_cast<uint16_t>(n)), Bytes(input.begin() + at, input.begin() + at + n)});
  }
  EXPECT_EQ(Compress(input), expected);
}

// 8192 bytes of 199 values, so 57 codes are free, in which every adjacent pair
// is new except 57 pairs placed three times each. The replacements add new
// neighbour pairs until all 8192 pair slots are taken; a probe for one more
// pair then finds no free slot.
Bytes FullPairTableBlock() {
  constexpr int kValues = 199, kTripled = 57, kSize = 8192;
  std::mt19937 rng(2024);
  std::vector<std::vector<bool>> taken(kValues, std::vector<bool>(kValues));
  std::vector<std::pair<int, int>> tripled;
  for (int k = 0; k < kTripled; ++k) {
    tripled.push_back({k * 3 % kValues, (k * 3 + 100) % kValues});
    taken[tripled.back().first][tripled.back().second] = true;
  }
  // Starts with a 0 so that block.back() always has a previous byte.
  Bytes block{0};
  size_t placed = 0;
  while (block.size() < kSize) {
    const int prev = block.back();
    // Every 40 bytes, while tripled pairs remain, one is appended if the pair it forms with the
    // previous byte is new; placed % 57 goes round the 57 pairs three times.
    if (placed < 3 * tripled.size() && block.size() % 40 == 0) {
      const auto [a, b] = tripled[placed % kTripled];
      if (!taken[prev][a]) {
        taken[prev][a] = true;
        block.push_back(static_cast<uint8_t>(a));
        block.push_back(static_cast<uint8_t>(b));
        ++placed;
        continue;
      }
    }
    // Otherwise a random value whose pair with the previous byte is still unused.
    int next = static_cast<int>(rng() % kValues);
    while (taken[prev][next]) next = static_cast<int>(rng() % kValues);
    taken[prev][next] = true;
    block.push_back(static_cast<uint8_t>(next));
  }
  // A tripled pair appended last can overrun by one byte.
  block.resize(kSize);
  return block;
}

TEST(BpeCompress, FullPairTableEndsTheBlocksSearch) {
  const Bytes block = FullPairTableBlock();
  // Two copies of the full block plus a tail must shrink and come back exactly.
  const Bytes input = Cat({block, block, Of("tail")});
  const Bytes packed = Compress(input);
  ASSERT_FALSE(packed.empty());
  EXPECT_LT(packed.size(), input.size());
  EXPECT_EQ(Expand(packed), input);
}

TEST(BpeDecompress, ExpandsBothFormsPairsLeftFirst) {
  // 0xFD = "ab", 0xFE = 0xFD + "c"; 0xFF expands without end but is never used.
  const Bytes table = {0xFE, 0x7F, 0xFC, 'a', 'b', 0x01, 0xFD, 'c', 'x', 0xFF};
  // 0xFE expands to "abc", then 'd', then 0xFD gives "ab": six bytes, with the second block's
  // literal the seventh.
  const Bytes packed = {0xFE, 'd', 0xFD};
  // The second block starts from a fresh table: 0xFD is a literal there.
  const Bytes second = Cat({kAllLiterals, U16(1), {0xFD}});
  const Bytes expected = Cat({Of("abcdab"), {0xFD}});
  EXPECT_EQ(Expand(Cat({kMagicHeader, U32(7), table, U16(3), packed, second})), expected);
  // The older form has no header and four-byte block lengths, yet expands to the same bytes.
  const Bytes olderSecond = Cat({kAllLiterals, U32(1), {0xFD}});
  EXPECT_EQ(Expand(Cat({U32(7), table, U32(3), packed, olderSecond})), expected);
  // Magic with flags 0: four-byte block lengths.
  EXPECT_EQ(Expand(Cat({U32(kBpeMagic), U32(0), U32(7), table, U32(3), packed, olderSecond})), expected);
}

TEST(BpeDecompress, ExpandsTheDeepestChainTheStackHolds) {
  // Code k = (k - 1, 0) for k = 1..255: expanding 255 needs all 256 stack entries.
  std::map<int, std::pair<uint8_t, uint8_t>> chain;
  for (int k = 1; k < 256; ++k) chain[k] = {static_cast<uint8_t>(k - 1), 0};
  // Code k expands to k + 1 zeros, so each 0xFF gives 256 and two give 512.
  EXPECT_EQ(Expand(Cat({kMagicHeader, U32(512), PairTable(chain), U16(2), {0xFF, 0xFF}})), Bytes(512, 0));
}

TEST(BpeDecompress, ShortOutputKeepsZeroTail) {
  // 0xFF = (0xFE, 0xFE) and 0xFE = "ab": one code yields "abab", 4 of the 40 declared bytes, and
  // the other 36 stay zero.
  EXPECT_EQ(Expand(Cat({kMagicHeader, U32(40), PairTable({{0xFF, {0xFE, 0xFE}}, {0xFE, {'a', 'b'}}}), U16(1), {0xFF}})),
            Cat({Of("abab"), Bytes(36, 0)}));
}

struct MalformedCase {
  const char* what;
  Bytes stream;
};

TEST(BpeDecompress, RefusesMalformedStreams) {
  // 0xFF and 0xFE name each other as left halves; in loopRight 0xFF is its own right half.
  const Bytes loopLeft = PairTable({{0xFF, {0xFE, 'a'}}, {0xFE, {0xFF, 'b'}}});
  const Bytes loopRight = PairTable({{0xFF, {'x', 0xFF}}});
  const MalformedCase cases[] = {
      {"empty", {}},
      {"short size word", {1, 0, 0}},
      {"magic without size", Cat({kMagicHeader, {1, 0}})},
      {"size above 64 MiB", U32(kBpeMaxExpandedSize + 1)},
      {"table cut short", Cat({kMagicHeader, U32(1), {0xFE, 0x7F}})},
      {"pair entry without right byte", Cat({kMagicHeader, U32(1), {0xFE, 0x7F, 0xFD, 'a'}})},
      {"literal run past code 255", Cat({kMagicHeader, U32(1), {0xFE, 0x7F, 0x80, 0x81, 0xFF}, U16(0)})},
      {"entries past code 255", Cat({kMagicHeader, U32(1), {0xFE, 0x7F, 0xFD, 0xFE, 0x05, 0xFF, 0xFF}, U16(0)})},
      {"block length past the input", Cat({kMagicHeader, U32(5), kAllLiterals, U16(5), Of("abc")})},
      {"older form length past the input", Cat({U32(5), kAllLiterals, U32(5), Of("abc")})},
      {"more output than declared", Cat({kMagicHeader, U32(2), kAllLiterals, U16(3), Of("abc")})},
      {"pair longer than declared", Cat({kMagicHeader, U32(3), PairTable({{0xFF, {0xFE, 0xFE}}, {0xFE, {'a', 'b'}}}), U16(1), {0xFF}})},
      {"left loop overflows the stack", Cat({kMagicHeader, U32(1000), loopLeft, U16(1), {0xFF}})},
      {"right loop never ends", Cat({kMagicHeader, U32(1000), loopRight, U16(1), {0xFF}})},
  };
  // Every case must be refused; its name appears in the failure message.
  for (const MalformedCase& c : cases) EXPECT_EQ(Expand(c.stream), std::nullopt) << c.what;
  EXPECT_FALSE(BpeDecompress(nullptr));
}

Bytes RandomBytes(size_t size, int alphabet, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes bytes(size);
  for (size_t i = 0; i < size; ++i) {
    // Runs, repeats of recent bytes and fresh bytes.
    const uint32_t pick = rng() % 4;
    // Past the fifth byte, about three picks in four copy one of the previous four bytes, giving
    // runs and repeats.
    bytes[i] = (i > 4 && pick > 0) ? bytes[i - 1 - rng() % 4] : static_cast<uint8_t>(rng() % alphabet);
  }
  return bytes;
}

Bytes SourceTree() {
  Bytes all;
  // Every regular file under the source tree, concatenated.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(VEL_SOURCE_DIR "/src")) {
    if (!entry.is_regular_file()) continue;
    std::ifstream file(entry.path(), std::ios::binary);
    all.insert(all.end(), std::istreambuf_iterator<char>(file), {});
  }
  return all;
}

// Sixteen-bit samples, an image-like gradient and noise: 3 MiB.
Bytes LargeBinary() {
  Bytes bytes;
  std::mt19937 rng(99);
  for (int i = 0; i < 512 * 1024; ++i) {
    // A square wave of plus and minus 8000 switching every 37 samples, with small noise added.
    const auto sample = static_cast<uint16_t>(8000 * ((i / 37) % 2 ? 1 : -1) + static_cast<int>(rng() % 64));
    bytes.insert(bytes.end(), {static_cast<uint8_t>(sample), static_cast<uint8_t>(sample >> 8)});
  }
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 1024; ++x) bytes.insert(bytes.end(), {static_cast<uint8_t>(x / 4), static_cast<uint8_t>(y / 2), 0xFF});
  for (int i = 0; i < 512 * 1024; ++i) bytes.push_back(static_cast<uint8_t>(rng()));
  return bytes;
}

TEST(BpeRoundTrip, RandomAndRealDataComeBackThroughBothStreams) {
  std::vector<std::pair<std::string, Bytes>> inputs = {
      {"source tree", SourceTree()},
      {"large binary", LargeBinary()},
  };
  // Sizes sit around the 8192-byte block limit, with small and full alphabets; the seed equals the
  // size, so each input is reproducible.
  const std::pair<size_t, int> shapes[] = {{1, 256}, {7, 3}, {8191, 256}, {8192, 40}, {8193, 2}, {100000, 256}, {70000, 230}};
  for (const auto& [size, alphabet] : shapes)
    inputs.push_back({"random " + std::to_string(size), RandomBytes(size, alphabet, static_cast<uint32_t>(size))});

  for (const auto& [name, input] : inputs) {
    SCOPED_TRACE(name);
    ASSERT_FALSE(input.empty());
    const Bytes packed = Compress(input);
    EXPECT_EQ(Expand(packed), input);

    // The second path wraps the packed bytes with WriteCheckedStream, reads them back with
    // ReadCheckedStream and expands them with BpeDecompress.
    TMemoryStream file;
    TMemoryStream payload(packed);
    ASSERT_TRUE(WriteCheckedStream(&payload, &file));
    file.SetPosition(0);
    auto checked = ReadCheckedStream(&file);
    ASSERT_TRUE(checked);
    auto expanded = BpeDecompress(std::move(checked));
    ASSERT_TRUE(expanded);
    EXPECT_EQ(expanded->Bytes(), input);
  }
}

} // namespace
} // namespace vel
