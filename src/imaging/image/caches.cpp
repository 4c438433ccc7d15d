/*
 * Implements the reference-counted cache. AcquireObject either reuses a shared entry found by its
 * lower-cased name, or copies the requested bytes out of the stream and has the subclass build an
 * object from them. Every acquire, release and limit change then runs Collect. Collect removes
 * idle entries whose life ran out, ages the other idle ones by one operation, and evicts idle
 * entries in EvictionKey order while their summed size reaches the limit.
 */
#include "imaging/image/caches.h"

#include "base/stream.h"

#include <algorithm>
#include <cctype>

namespace vel {

namespace {

std::string LowerAscii(std::string_view name) {
  std::string key(name);
  for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

// Exactly the data's bytes, so a decoder reading "from position 0" reads the
// embedded data and not the enclosing file.
std::unique_ptr<TMemoryStream> CutData(TStream& stream, int64_t size) {
  const int64_t start = stream.Position();
  const int64_t available = std::max<int64_t>(0, stream.Size() - start);
  // Size 0 means the rest of the stream, and a larger size is cut to what remains: size 100 at
  // position 90 of a 150-byte stream copies 60 bytes.
  const int64_t count = size == 0 ? available : std::min(size, available);
  auto data = std::make_unique<TMemoryStream>();
  data->SetSize(count);
  if (count > 0) stream.Read(data->Memory(), size_t(count));
  stream.SetPosition(start + count);
  data->SetPosition(0);
  return data;
}

} // namespace

TCache::TCache(int64_t limit) : limit_(limit) {}

TCache::~TCache() = default;

const TCacheListObject* TCache::FindEntry(std::string_view key) const {
  for (const auto& e : entries_)
    if (e->name == key) return e.get();
  return nullptr;
}

void* TCache::AcquireObject(TStream& stream, int64_t size, std::string_view name) {
  std::string key = LowerAscii(name);
  ++operationCounter_;
  if (share_) {
    for (auto& e : entries_) {
      if (e->name != key) continue;
      ++e->referenceCount;
      ++e->useCount;
      e->life = kLifeStart;
      // A hit skips the same bytes a load would, clamped to the stream's end; with size 0 the
      // position does not move.
      stream.SetPosition(std::min(stream.Position() + std::max<int64_t>(size, 0), stream.Size()));
      void* object = e->object.get();
      Collect();
      return object;
    }
  }
  auto data = CutData(stream, std::max<int64_t>(size, 0));
  std::shared_ptr<void> object = LoadObject(*data, key);
  // A failed load adds no entry and skips Collect.
  if (!object) return nullptr;
  auto entry = std::make_unique<TCacheListObject>();
  // With share off the counter makes each name unique, so "a.png" on operation 7 is stored as
  // "a.png7".
  entry->name = share_ ? key : key + std::to_string(operationCounter_);
  entry->dataSize = size;
  entry->objectSize = ObjectSize(object.get());
  entry->object = std::move(object);
  entry->referenceCount = 1;
  entry->useCount = 1;
  entry->life = kLifeStart;
  void* result = entry->object.get();
  entries_.push_back(std::move(entry));
  Collect();
  return result;
}

bool TCache::Release(const void* object) {
  if (!object) return false;
  for (auto& e : entries_) {
    if (e->object.get() != object) continue;
    // Clamped so that an extra release cannot drive the count below zero.
    e->referenceCount = std::max(0, e->referenceCount - 1);
    e->life = kLifeStart;
    Collect();
    return true;
  }
  return false;
}

void TCache::SetLimit(int64_t limit) {
  limit_ = limit;
  Collect();
}

void TCache::Clear() { entries_.clear(); }

void TCache::DropIdle() {
  std::erase_if(entries_, [](const auto& e) { return e->referenceCount == 0; });
}

void TCache::Collect() {
  if (entries_.empty()) return;
  // An idle entry whose life ran out in an earlier operation goes now, so a
  // released object survives exactly kLifeStart further operations.
  std::erase_if(entries_, [](const auto& e) { return e->referenceCount == 0 && e->life <= 0; });
  for (auto& e : entries_)
    if (e->referenceCount == 0 && e->life >= 1) --e->life;
  for (;;) {
    int64_t idleBytes = 0;
    auto victim = entries_.end();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if ((*it)->referenceCount != 0) continue;
      idleBytes += (*it)->objectSize;
      // Example: useCount 1 with life 47 gives 95, useCount 2 with life 10 gives 106, so the
      // once-used entry goes first.
      if (victim == entries_.end() || EvictionKey(**it) < EvictionKey(**victim)) victim = it;
    }
    // With limit 0 every idle entry of nonzero size is evicted in this same pass, and only
    // zero-size idle entries stay.
    if (idleBytes == 0 || idleBytes < limit_) break;
    entries_.erase(victim);
  }
}

} // namespace vel
