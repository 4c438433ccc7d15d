/*
 * Checks the shared-object cache: names that differ only in case share one entry and one load,
 * failed loads leave no entry, and idle entries go when their life runs out or the size limit
 * forces them out by eviction key. TCountingCache isolates the bookkeeping with fixed-size
 * counters, while the image and wave caches are checked for how they read and skip stream data.
 * ParseRiffWave's acceptance rules and the pluggable Ogg decoder close the file.
 */
#include "imaging/image/caches.h"
#include "imaging/image_fixtures.h"

#include "base/stream.h"
#include "platform/dialogs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace vel {
namespace {

// A cache of fixed-size counters, so the bookkeeping is seen without decoding.
class TCountingCache final : public TCache {
public:
  using TCache::TCache;
  // LoadObject below ignores the stream, so an empty one with size 0 serves every name.
  int* Acquire(std::string_view name) {
    TMemoryStream empty;
    return static_cast<int*>(AcquireObject(empty, 0, name));
  }
  int loads = 0;

protected:
  // A key ending in .bad fails the load; each other load raises the count, so loads tells how many
  // objects were really made.
  std::shared_ptr<void> LoadObject(TStream&, const std::string& key) override {
    if (key.ends_with(".bad")) return nullptr;
    return std::make_shared<int>(++loads);
  }
  // Each object counts as 100 bytes, so limits are set in whole entries.
  int64_t ObjectSize(const void*) const override { return 100; }
};

TEST(Cache, NameInTwoCasesSharesOneImageAndSkipsTheSecondData) {
  const auto bmp = test::MakeBmp({.width = 2, .height = 1, .bits = 32, .pixels = std::vector<uint8_t>(8, 0x7F)});
  TMemoryStream stream;
  stream.WriteBuffer(bmp.data(), bmp.size());
  stream.WriteBuffer(bmp.data(), bmp.size());
  stream.SetPosition(0);
  TARGB8888Manager cache(1 << 20);
  TARGB8888* first = cache.Acquire(stream, int64_t(bmp.size()), "Pic\\A.BMP");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->GetWidth(), 2);
  EXPECT_EQ(stream.Position(), int64_t(bmp.size()));
  // The second name differs only in case, so the cached image comes back and its copy of the data
  // is skipped, still moving the stream on by its size; two 32-bit pixels give the object size of
  // 8.
  EXPECT_EQ(cache.Acquire(stream, int64_t(bmp.size()), "pic\\a.bmp"), first);
  EXPECT_EQ(stream.Position(), int64_t(2 * bmp.size()));
  const TCacheListObject* entry = cache.FindEntry("pic\\a.bmp");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->referenceCount, 2);
  EXPECT_EQ(entry->objectSize, 8);
}

TEST(Cache, UnreadablePictureGivesNothingAndNoEntry) {
  // The rejected JPEG's message is answered, not shown.
  TScriptedDialogs dialogs({1});
  TMemoryStream stream(std::vector<uint8_t>(64, 0x55));
  TARGB8888Manager cache(1 << 20);
  // The cache turns the refused PNG and JPEG into nullptr instead of letting an error out, and
  // records neither.
  EXPECT_EQ(cache.Acquire(stream, 64, "broken.png"), nullptr);
  EXPECT_EQ(cache.Acquire(stream, 64, "broken.jpg"), nullptr);
  EXPECT_TRUE(cache.Entries().empty());
  // An unknown extension still gives an image, just an empty one.
  TARGB8888* other = cache.Acquire(stream, 0, "notes.txt");
  ASSERT_NE(other, nullptr);
  EXPECT_TRUE(other->Empty());
}

TEST(Cache, LimitZeroFreesOnLastRelease) {
  TCountingCache cache(0);
  int* a = cache.Acquire("a.x");
  ASSERT_EQ(cache.Acquire("A.X"), a);
  // With limit 0 the first release leaves one reference, so the entry stays; the second frees it
  // at once.
  EXPECT_TRUE(cache.Release(a));
  EXPECT_NE(cache.FindEntry("a.x"), nullptr);
  EXPECT_TRUE(cache.Release(a));
  EXPECT_TRUE(cache.Entries().empty());
}

TEST(Cache, IdleEntrySurvivesExactly48FurtherOperations) {
  TCountingCache cache(1 << 30);
  cache.Release(cache.Acquire("idle.x"));
  // The limit is far from reached, so life alone removes idle.x: after 47 acquisitions it reads 0
  // and the 48th takes it, while held.x, still referenced, stays.
  for (int i = 0; i < 47; ++i) cache.Acquire("held.x");
  ASSERT_NE(cache.FindEntry("idle.x"), nullptr);
  EXPECT_EQ(cache.FindEntry("idle.x")->life, 0);
  cache.Acquire("held.x");
  EXPECT_EQ(cache.FindEntry("idle.x"), nullptr);
  EXPECT_NE(cache.FindEntry("held.x"), nullptr);
}

TEST(Cache, ReacquiringWithinItsLifeCostsNoLoad) {
  TCountingCache cache(1 << 30);
  cache.Release(cache.Acquire("a.x"));
  for (int i = 0; i < 20; ++i) cache.Acquire("b.x");
  cache.Acquire("a.x");
  // a.x is reused within its life, so the two loads are a.x's first and b.x's.
  EXPECT_EQ(cache.loads, 2);
}

TEST(Cache, EvictsLeastUsedAndOldestFirst) {
  TCountingCache cache(1 << 30);
  cache.Release(cache.Acquire("once.x"));
  int* busy = cache.Acquire("busy.x");
  cache.Acquire("busy.x");
  cache.Acquire("busy.x");
  cache.Release(busy);
  cache.Release(busy);
  for (int i = 0; i < 31; ++i) cache.Acquire("filler.x");
  cache.Release(busy);
  const TCacheListObject* once = cache.FindEntry("once.x");
  const TCacheListObject* three = cache.FindEntry("busy.x");
  ASSERT_TRUE(once && three);
  // once.x, acquired once and idle longest, scores 58; busy.x, acquired three times and released
  // after the fillers, scores 191.
  EXPECT_EQ(TCache::EvictionKey(*once), 58);
  EXPECT_EQ(TCache::EvictionKey(*three), 191);

  // Three 100-byte entries exceed 200, so the one with the lower key, once.x, goes; filler.x is
  // still referenced.
  cache.SetLimit(200);
  EXPECT_EQ(cache.FindEntry("once.x"), nullptr);
  EXPECT_NE(cache.FindEntry("busy.x"), nullptr);
  EXPECT_NE(cache.FindEntry("filler.x"), nullptr);
}

TEST(Cache, ReleaseOnlyTouchesObjectsItMade) {
  TCountingCache cache(1 << 30);
  int* a = cache.Acquire("a.x");
  int stranger = 0;
  EXPECT_FALSE(cache.Release(&stranger));
  EXPECT_FALSE(cache.Release(nullptr));
  EXPECT_TRUE(cache.Release(a));
  // a was acquired once but released twice; both calls return true and the count stops at 0, and
  // the failed a.bad load below adds no entry.
  EXPECT_TRUE(cache.Release(a));
  EXPECT_EQ(cache.FindEntry("a.x")->referenceCount, 0);
  EXPECT_EQ(cache.Acquire("a.bad"), nullptr);
  EXPECT_EQ(cache.Entries().size(), 1u);
}

TEST(Cache, UnsharedAcquisitionsMakeTheirOwnEntries) {
  TCountingCache cache(1 << 30);
  cache.SetShare(false);
  int* a = cache.Acquire("A.x");
  int* b = cache.Acquire("a.x");
  EXPECT_NE(a, b);
  // Unshared entries are keyed by the lower-case name with a running number.
  EXPECT_NE(cache.FindEntry("a.x1"), nullptr);
  EXPECT_NE(cache.FindEntry("a.x2"), nullptr);
}

// A RIFF WAVE file with the given format fields and PCM bytes.
std::vector<uint8_t> MakeWave(uint16_t channels, uint32_t rate, uint16_t bits, std::string_view extraChunk = {},
                              uint32_t dataSize = 6, std::string_view riff = "RIFF") {
  TMemoryStream s;
  s.WriteBuffer(riff.data(), 4);
  // The RIFF size is left 0, and the parser accepts it.
  s.WriteU32(0);
  s.WriteBuffer("WAVE", 4);
  s.WriteBuffer("fmt ", 4);
  s.WriteU32(16);
  s.WriteU16(1);
  s.WriteU16(channels);
  s.WriteU32(rate);
  s.WriteU32(rate * channels * bits / 8);
  s.WriteU16(uint16_t(channels * bits / 8));
  s.WriteU16(bits);
  if (!extraChunk.empty()) {
    s.WriteBuffer(extraChunk.data(), 4);
    s.WriteU32(4);
    s.WriteU32(0);
  }
  s.WriteBuffer("data", 4);
  // dataSize may claim more than the six bytes written after it.
  s.WriteU32(dataSize);
  s.WriteBuffer("\x01\x02\x03\x04\x05\x06", 6);
  return s.TakeBytes();
}

TEST(ParseRiffWave, AcceptsOnlyCdQualityStereoPcm) {
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    bool accepted;
  };
  // Only 44100 Hz, two channels and 16 bits pass; a fact chunk is skipped, but a LIST chunk before
  // data is refused.
  const Case cases[] = {
      {"44.1 kHz stereo 16-bit", MakeWave(2, 44100, 16), true},
      {"fact chunk skipped", MakeWave(2, 44100, 16, "fact"), true},
      {"ids in small letters", MakeWave(2, 44100, 16, {}, 6, "riff"), true},
      {"22050 Hz", MakeWave(2, 22050, 16), false},
      {"mono", MakeWave(1, 44100, 16), false},
      {"8-bit", MakeWave(2, 44100, 8), false},
      {"LIST before data", MakeWave(2, 44100, 16, "LIST"), false},
      {"data longer than the file", MakeWave(2, 44100, 16, {}, 7), false},
      {"not RIFF", MakeWave(2, 44100, 16, {}, 6, "RIFX"), false},
  };
  for (const Case& c : cases) {
    TMemoryStream stream(c.file);
    auto pcm = ParseRiffWave(&stream);
    EXPECT_EQ(pcm != nullptr, c.accepted) << c.name;
    if (pcm) {
      EXPECT_EQ(pcm->Bytes(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6})) << c.name;
    }
  }
  EXPECT_EQ(ParseRiffWave(nullptr), nullptr);
}

TEST(ParseRiffWave, EndBeforeDataGivesEmptySound) {
  auto file = MakeWave(2, 44100, 16);
  // 36 bytes are the 12-byte RIFF header and the 24-byte fmt chunk, so the file ends where the
  // data chunk would start.
  TMemoryStream stream(std::vector<uint8_t>(file.begin(), file.begin() + 36));
  auto pcm = ParseRiffWave(&stream);
  ASSERT_NE(pcm, nullptr);
  EXPECT_EQ(pcm->Size(), 0);
}

TEST(WaveDataCache, DecodesEmbeddedDataByExtension) {
  const auto wave = MakeWave(2, 44100, 16);
  TMemoryStream stream;
  stream.WriteBuffer("prefix", 6);
  stream.WriteBuffer(wave.data(), wave.size());
  stream.WriteBuffer("suffix", 6);
  SetOggPcmDecoder([](TStream& s) {
    auto pcm = std::make_unique<TMemoryStream>();
    pcm->SetSize(s.Size() * 2);
    return pcm;
  });
  TWaveDataManager cache(1 << 20);
  stream.SetPosition(6);
  // The six-byte prefix and suffix show that the cache reads only the given length from the
  // current position and leaves the stream just past it.
  TMemoryStream* pcm = cache.Acquire(stream, int64_t(wave.size()), "se\\Hit.WAV");
  ASSERT_NE(pcm, nullptr);
  EXPECT_EQ(pcm->Size(), 6);
  EXPECT_EQ(stream.Position(), 6 + int64_t(wave.size()));

  stream.SetPosition(0);
  TMemoryStream* ogg = cache.Acquire(stream, 10, "bgm.ogg");
  ASSERT_NE(ogg, nullptr);
  // The test decoder doubles the size it is given, 10 to 20, and the entry's size is the decoded
  // one.
  EXPECT_EQ(ogg->Size(), 20);
  EXPECT_EQ(cache.FindEntry("bgm.ogg")->objectSize, 20);
  EXPECT_EQ(cache.Acquire(stream, 10, "voice.mp3"), nullptr);
  // The decoder is set through a free function and outlives the test, so it is cleared here.
  SetOggPcmDecoder(nullptr);
}

} // namespace
} // namespace vel
