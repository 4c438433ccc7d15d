#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TStream;
class TMemoryStream;
class TARGB8888;

// One cached object. The entry owns the object; users borrow it between
// Acquire and Release.
struct TCacheListObject {
  std::string name;       // lower-cased cache key
  int64_t dataSize = 0;   // the size argument of the first acquisition
  int64_t objectSize = 0; // bytes counted against the limit while idle
  std::shared_ptr<void> object;
  int32_t referenceCount = 0;
  int32_t useCount = 0;
  int32_t life = 0;
};

// A reference-counted cache of named objects. Objects nobody holds (idle)
// stay for a while: each keeps a life of 48 further cache operations, and the
// idle ones are evicted, least used first, while their sizes reach the limit.
// Acquire hands out a borrowed pointer; the cache frees an object only once
// its entry is collected, never while someone holds it, and never an object
// it did not make.
class TCache {
public:
  static constexpr int32_t kLifeStart = 48;

  explicit TCache(int64_t limit);
  virtual ~TCache();
  TCache(const TCache&) = delete;
  TCache& operator=(const TCache&) = delete;

  // Gives one reference back; false (and nothing done) when no entry holds
  // the object.
  bool Release(const void* object);
  int64_t GetLimit() const { return limit_; }
  void SetLimit(int64_t limit);
  // Frees every entry and its object.
  void Clear();
  // Frees the entries nobody holds.
  void DropIdle();

  // With share off, every acquisition makes its own entry (key + counter).
  void SetShare(bool share) { share_ = share; }
  bool GetShare() const { return share_; }

  const std::vector<std::unique_ptr<TCacheListObject>>& Entries() const { return entries_; }
  const TCacheListObject* FindEntry(std::string_view key) const;
  // The eviction order of idle entries: the least key goes first.
  static int64_t EvictionKey(const TCacheListObject& entry) {
    return int64_t(entry.useCount) * kLifeStart + entry.life;
  }

protected:
  // Builds the object from the bytes of the data (size bytes of the stream,
  // or the rest of it when size is 0) or returns nothing; key is the
  // lower-cased name, whose extension selects the decoder.
  virtual std::shared_ptr<void> LoadObject(TStream& data, const std::string& key) = 0;
  virtual int64_t ObjectSize(const void* object) const = 0;

  // Finds the entry for name or loads a new one; the stream moves past size
  // bytes (a load with size 0 reads, and moves past, the rest of it).
  void* AcquireObject(TStream& stream, int64_t size, std::string_view name);

private:
  void Collect();

  int64_t limit_;
  int32_t operationCounter_ = 0;
  bool share_ = true;
  std::vector<std::unique_ptr<TCacheListObject>> entries_;
};

// Pictures by the key's extension (".bmp", ".jpg", ".png"; any other name
// keeps an empty image). Counted as width * height * 4 bytes.
class TARGB8888Manager final : public TCache {
public:
  using TCache::TCache;
  TARGB8888* Acquire(TStream& stream, int64_t size, std::string_view name);

protected:
  std::shared_ptr<void> LoadObject(TStream& data, const std::string& key) override;
  int64_t ObjectSize(const void* object) const override;
};

// Decodes a whole Ogg Vorbis stream to 44.1 kHz 16-bit stereo PCM, or nothing.
using TOggPcmDecoder = std::function<std::unique_ptr<TMemoryStream>(TStream& stream)>;
// The sound layer registers its decoder here at start; without one, ".ogg"
// data gives nothing.
void SetOggPcmDecoder(TOggPcmDecoder decoder);

// 44.1 kHz 16-bit stereo PCM from ".wav" (RIFF WAVE) or ".ogg" data; any other
// extension gives nothing. Counted as the PCM size.
class TWaveDataManager final : public TCache {
public:
  using TCache::TCache;
  TMemoryStream* Acquire(TStream& stream, int64_t size, std::string_view name);

protected:
  std::shared_ptr<void> LoadObject(TStream& data, const std::string& key) override;
  int64_t ObjectSize(const void* object) const override;
};

// The PCM bytes of a RIFF WAVE stream (read from its position 0) holding
// 44.1 kHz 16-bit stereo PCM, an empty stream when it ends before its "data"
// chunk, or nothing for any other content.
std::unique_ptr<TMemoryStream> ParseRiffWave(TStream* stream);

// The global caches, nullptr until created. The picture cache gives up its
// idle pictures when the pixel budget runs short.
TARGB8888Manager* ARGB8888Cache();
TWaveDataManager* WaveDataCache();
void CreateARGB8888Manager(int64_t limit);
void FreeARGB8888Manager();
void CreateWaveDataManager(int64_t limit);
void FreeWaveDataManager();
// Both global caches with limit 0.
void CreateABMPManagers();

} // namespace vel
