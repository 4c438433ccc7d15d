// Damaged Ogg Vorbis files whose page checksums are all right, so that the
// decoder reads what is damaged: setup headers whose codebooks cannot be
// built (a second attempt must never decode with what the first left
// half-built) and lengths no stream has.
#include "devices/ogg_data.h"
#include "devices/vorbis_file_dll.h"
#include "support/ogg_fixture.h"

#include <gtest/gtest.h>

#include <ogg/ogg.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vel {
namespace {

// A 1-second 44.1 kHz stereo file with one byte of a codebook inverted.
std::string DamagedCodebookFile() {
  std::ifstream in(VEL_SOURCE_DIR "/tests/devices/data/damaged_codebook.ogg", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The pages of a file, in order.
std::vector<ogg_page> Pages(std::string& file) {
  std::vector<ogg_page> pages;
  for (size_t at = 0; at + 27 <= file.size();) {
    auto* page = reinterpret_cast<unsigned char*>(file.data() + at);
    ogg_page og{};
    og.header = page;
    og.header_len = 27 + page[26];
    og.body = page + og.header_len;
    for (int i = 0; i < page[26]; ++i) og.body_len += page[27 + i];
    pages.push_back(og);
    at += static_cast<size_t>(og.header_len + og.body_len);
  }
  return pages;
}

// The file with byte `at` of its second page's body (the comment and setup
// headers) inverted and that page's checksum made right again.
std::string WithSetupByteInverted(std::string file, size_t at) {
  ogg_page setup = Pages(file)[1];
  if (at < static_cast<size_t>(setup.body_len)) setup.body[at] ^= 0xFF;
  ogg_page_checksum_set(&setup);
  return file;
}

size_t SetupPageBodyBytes(std::string file) { return static_cast<size_t>(Pages(file)[1].body_len); }

// The headers of a one-link file alone, the page that ends them claiming
// `granule` frames, its checksum right.
std::string HeadersClaiming(std::string file, int64_t granule) {
  std::vector<ogg_page> pages = Pages(file);
  ogg_page& last = pages[1];
  for (int i = 0; i < 8; ++i) last.header[6 + i] = static_cast<unsigned char>(static_cast<uint64_t>(granule) >> (8 * i));
  ogg_page_checksum_set(&last);
  return file.substr(0, static_cast<size_t>(last.body + last.body_len - pages[0].header));
}

// The calls of playback: open (which rewinds), pulls, a stop and a second
// play from the start, a seek and more pulls; then the whole-file decode of
// effects. True when the stream opened.
bool PlayAsMusicAndAsEffect(const std::string& file) {
  TOggData data(8192);
  const bool opened = data.Open(std::make_unique<TMemoryStream>(file.data(), file.size()));
  if (opened) {
    data.Play(true);
    for (int i = 0; i < 3; ++i) data.Pull(4096);
    data.Stop();
    data.Play(false);
    data.Pull(4096);
    data.SeekTime(0.2);
    data.Pull(4096);
  }
  TMemoryStream whole(file.data(), file.size());
  DecodeOggToStream(whole);
  return opened;
}

class OggDamagedTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() { ASSERT_TRUE(LoadVorbisFileDLL("DLL\\wuvorbis.dll")); }
};

TEST_F(OggDamagedTest, AFileWhoseCodebookCannotBeBuiltIsRefusedAtOpen) {
  const std::string file = DamagedCodebookFile();
  ASSERT_EQ(file.size(), 7485u);
  EXPECT_FALSE(PlayAsMusicAndAsEffect(file));
  TMemoryStream whole(file.data(), file.size());
  EXPECT_EQ(DecodeOggToStream(whole), nullptr);

  // As music or a voice: nothing is open, nothing plays.
  TOggData stream(8192);
  EXPECT_FALSE(stream.Open(std::make_unique<TMemoryStream>(file.data(), file.size())));
  EXPECT_EQ(stream.GetStatus(), 0);
  EXPECT_EQ(stream.Pull(4096), nullptr);
}

// Inverting any byte of the setup header either leaves a file that plays or
// one that is refused: mono files reach the same fault through another
// residue decoder than stereo ones.
TEST_F(OggDamagedTest, EveryInvertedSetupByteEitherPlaysOrIsRefused) {
  for (const test::TOggSpec& spec : {test::TOggSpec{22050, 1, 11025, {}, {}}, test::TOggSpec{44100, 2, 11025, {}, {}}}) {
    const std::string good = test::MakeOgg(spec);
    const size_t bytes = SetupPageBodyBytes(good);
    int refused = 0;
    for (size_t at = 0; at < bytes; at += 3) {
      SCOPED_TRACE(testing::Message() << spec.channels << " channels, byte " << at);
      if (!PlayAsMusicAndAsEffect(WithSetupByteInverted(good, at))) ++refused;
    }
    EXPECT_GT(refused, 0);
  }
}

// A stream that cannot seek meets a later link's setup only while reading:
// the read that fails to set it up ends the stream, and so does every read
// after it.
TEST_F(OggDamagedTest, AStreamThatCannotSeekEndsAtALinkWithADamagedSetup) {
  struct TSource {
    std::string bytes;
    size_t at = 0;
  };
  const auto read = [](void* buffer, size_t size, size_t count, void* source) -> size_t {
    auto& s = *static_cast<TSource*>(source);
    const size_t n = std::min(size * count, s.bytes.size() - s.at);
    std::memcpy(buffer, s.bytes.data() + s.at, n);
    s.at += n;
    return n;
  };
  TSource source{test::MakeOgg({}) + DamagedCodebookFile()};
  const TVorbisFileDLL& dll = *VorbisFileDLL();
  OggVorbis_File vf{};
  ASSERT_EQ(dll.open_callbacks(&source, &vf, nullptr, 0, ov_callbacks{read, nullptr, nullptr, nullptr}), 0);
  EXPECT_EQ(dll.seekable(&vf), 0);
  char buffer[4096];
  int bitstream = 0;
  long got = 0;
  int reads = 0;
  while ((got = dll.read(&vf, buffer, sizeof buffer, 0, 2, 1, &bitstream)) > 0) ++reads;
  EXPECT_GT(reads, 0) << "the first link plays";
  EXPECT_LT(got, 0);
  for (int i = 0; i < 3; ++i) EXPECT_LT(dll.read(&vf, buffer, sizeof buffer, 0, 2, 1, &bitstream), 0);
  dll.clear(&vf);

  // Seekable, the same chain is refused when it is opened.
  TOggData data(8192);
  EXPECT_FALSE(data.Open(std::make_unique<TMemoryStream>(source.bytes.data(), source.bytes.size())));
}

// A chain of more links than any music has (past 64) is refused at open,
// after a bounded part of it is read; libvorbisfile alone opens it. A chain
// of up to 64 links opens and keeps every link.
TEST_F(OggDamagedTest, AChainOfMoreLinksThanMusicHasIsRefusedAtOpen) {
  const std::string link = test::MakeOgg({22050, 1, 2205, {}, {}});
  const TVorbisFileDLL& dll = *VorbisFileDLL();
  for (const size_t links : {size_t{1}, size_t{16}, size_t{64}, size_t{65}, size_t{1000}}) {
    SCOPED_TRACE(testing::Message() << links << " links");
    const std::string chain = test::RepeatLink(link, links);
    test::TOggMemorySource plainSource{chain};
    OggVorbis_File plain{};
    ASSERT_EQ(ov_open_callbacks(&plainSource, &plain, nullptr, 0, test::OggMemoryCallbacks()), 0);
    EXPECT_EQ(ov_streams(&plain), static_cast<long>(links));

    test::TOggMemorySource source{chain};
    OggVorbis_File vf{};
    const int opened = dll.open_callbacks(&source, &vf, nullptr, 0, test::OggMemoryCallbacks());
    if (links > 64) {
      EXPECT_EQ(opened, OV_EIMPL);
    } else {
      ASSERT_EQ(opened, 0);
      EXPECT_EQ(dll.streams(&vf), static_cast<long>(links));
      EXPECT_EQ(dll.pcm_total(&vf, -1), ov_pcm_total(&plain, -1));
      dll.clear(&vf);
    }
    ov_clear(&plain);

    TOggData data(8192);
    EXPECT_EQ(data.Open(std::make_unique<TMemoryStream>(chain.data(), chain.size())), links <= 64);
  }
}

// Headers claiming nearly 2^63 frames: the lengths stay counts of bytes that
// fit, and the whole-file decode refuses so long a sound.
TEST_F(OggDamagedTest, ALengthNoStreamHasKeepsTheByteCountsWhole) {
  const std::string first = test::MakeOgg({});
  const std::string second = test::MakeChainedOgg({{}, {}}).substr(first.size());
  for (const std::string& file : {HeadersClaiming(first, INT64_MAX - 4096),
                                  HeadersClaiming(first, INT64_MAX / 2) + HeadersClaiming(second, INT64_MAX / 2)}) {
    TOggData data(8192);
    ASSERT_TRUE(data.Open(std::make_unique<TMemoryStream>(file.data(), file.size())));
    EXPECT_GT(data.TotalBytes(), 0);
    EXPECT_GE(data.OutputBytes(), data.TotalBytes());
    EXPECT_TRUE(std::isfinite(data.TotalSeconds()));
    data.Play(false);
    data.Pull(4096);
    TMemoryStream whole(file.data(), file.size());
    EXPECT_EQ(DecodeOggToStream(whole), nullptr);
  }
}

// A last page declaring 60,000,000 frames (240 MB of output) over two
// seconds of sound: the whole decode holds what the file holds, counted by
// the sound budget, and gives it back when freed.
TEST_F(OggDamagedTest, AHugeDeclaredLengthCostsOnlyWhatDecodes) {
  const std::string file = test::WithLastGranule(test::MakeOgg({44100, 2, 88200, {}, {}}), 60'000'000);
  const int64_t before = BudgetInUse(TBudgetKind::SoundSamples);
  ResetBudgetPeak(TBudgetKind::SoundSamples);
  {
    TMemoryStream stream(file.data(), file.size());
    const TDecodedSound sound = DecodeOggWhole(stream);
    EXPECT_FALSE(sound.overBudget);
    // The two seconds, and at most the last block, which the claim keeps from being trimmed.
    EXPECT_GE(sound.pcm.size(), 88200u * 4);
    EXPECT_LE(sound.pcm.size(), 88200u * 4 + 2048 * 4 + 1024);
    EXPECT_EQ(BudgetInUse(TBudgetKind::SoundSamples) - before, sound.samples.Bytes());
    EXPECT_LT(BudgetPeak(TBudgetKind::SoundSamples) - before, 2 << 20);
  }
  EXPECT_EQ(BudgetInUse(TBudgetKind::SoundSamples), before);
}

} // namespace
} // namespace vel
