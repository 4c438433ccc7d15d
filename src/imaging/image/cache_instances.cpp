/*
 * Keeps the two global caches in function-local statics, so each accessor returns nullptr before
 * its Create call and after its Free call, and creating again replaces and frees the previous
 * cache.
 */
#include "imaging/image/caches.h"
#include "imaging/image/pixel_budget.h"

namespace vel {

namespace {

std::unique_ptr<TARGB8888Manager>& ImageCacheSlot() {
  static std::unique_ptr<TARGB8888Manager> cache;
  return cache;
}

std::unique_ptr<TWaveDataManager>& WaveCacheSlot() {
  static std::unique_ptr<TWaveDataManager> cache;
  return cache;
}

} // namespace

TARGB8888Manager* ARGB8888Cache() { return ImageCacheSlot().get(); }
TWaveDataManager* WaveDataCache() { return WaveCacheSlot().get(); }

void CreateARGB8888Manager(int64_t limit) {
  ImageCacheSlot() = std::make_unique<TARGB8888Manager>(limit);
  // The relief looks the cache up on every call instead of holding a pointer, so it does nothing
  // when no cache exists.
  SetBudgetRelief(TBudgetKind::Pixels, [] {
    if (TARGB8888Manager* cache = ARGB8888Cache()) cache->DropIdle();
  });
}

void FreeARGB8888Manager() {
  // The relief is removed before the cache goes, so the pixel budget never calls into a freed
  // manager.
  SetBudgetRelief(TBudgetKind::Pixels, nullptr);
  ImageCacheSlot().reset();
}
void CreateWaveDataManager(int64_t limit) { WaveCacheSlot() = std::make_unique<TWaveDataManager>(limit); }
void FreeWaveDataManager() { WaveCacheSlot().reset(); }

void CreateABMPManagers() {
  CreateARGB8888Manager(0);
  CreateWaveDataManager(0);
}

} // namespace vel
