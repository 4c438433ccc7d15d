/*
 * Handles the picture's life cycle and small colour helpers. An image uses own_, the store it
 * owns, or attached_, a borrowed one, and current_ points at whichever is in use. Clear drops
 * both, resets the hooks and takes a new Id. Each setter that replaces pixels builds the new store
 * before Clear, so a throw leaves the old picture. hasAlpha_ is found by scanning own_ for any
 * alpha below 255.
 */
#include "imaging/image/argb_image.h"
#include "imaging/image/image_codecs.h"

#include <algorithm>
#include <exception>

namespace vel {

namespace {
// One counter for all images: each Clear or TouchId on any image takes its next value.
uint32_t imageIdCounter = 0;
}

// Catches EImageError from the budget as well as allocation failure, since both derive from
// std::exception.
std::unique_ptr<TPixelStore> TryMakePixelStore(int32_t width, int32_t height) {
  try {
    return std::make_unique<TPixelStore>(width, height);
  } catch (const std::exception&) {
    return nullptr;
  }
}

uint32_t NextImageId() {
  uint32_t id = imageIdCounter;
  imageIdCounter = (imageIdCounter + 1) & 0xFFFFFF;
  return id;
}

uint32_t SwapRedBlue(uint32_t c) {
  // Swaps bytes 0 and 2: 0x11223344 becomes 0x11443322.
  return (c & 0xFF000000u) | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

uint32_t MakeARGB(int32_t a, int32_t r, int32_t g, int32_t b) {
  // Alpha is not masked; only its low 8 bits survive the shift by 24.
  return (uint32_t(a) << 24) | ((uint32_t(r) & 255u) << 16) | ((uint32_t(g) & 255u) << 8) | (uint32_t(b) & 255u);
}

uint32_t AddColorSaturate(uint32_t c1, uint32_t c2) {
  uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t sum = ((c1 >> shift) & 255u) + ((c2 >> shift) & 255u);
    // Each channel, alpha included, clamps on its own: 0xC0 + 0x80 gives 0xFF.
    result |= std::min(sum, 255u) << shift;
  }
  return result;
}

uint32_t BlendARGB(uint32_t c1, uint32_t c2, int32_t w) {
  uint32_t weight = uint32_t(std::clamp(w, 0, 255));
  uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t a = (c1 >> shift) & 255u;
    uint32_t b = (c2 >> shift) & 255u;
    // Weight 0 gives c1 and 255 gives c2. For a=255, b=0 and weight 128 the result is 255*127/255
    // = 127.
    result |= ((a * (255u - weight) + b * weight) / 255u) << shift;
  }
  return result;
}

// Every machine this engine builds for has the vector units its kernels use.
bool HasMMX() { return true; }

// Even a fresh image takes an Id from the shared counter.
TARGB8888::TARGB8888() { Clear(); }

TARGB8888::~TARGB8888() = default;

void TARGB8888::Clear() {
  own_.reset();
  attached_ = nullptr;
  current_ = nullptr;
  // Loads, resizes and assigns go through Clear, so they also drop these hooks.
  OnTime = nullptr;
  OnHasAlpha = nullptr;
  id_ = NextImageId();
  hasAlpha_ = true;
}

void TARGB8888::SetSize(int32_t width, int32_t height) {
  // A size no picture may have (a script's mistake) leaves the image empty
  // instead of asking for gigabytes.
  if (width > kMaxImageSide || height > kMaxImageSide || int64_t(width) * height > kMaxImagePixels) {
    Clear();
    return;
  }
  // Made before the old store is given back: a refusal keeps the picture.
  SetStore(std::make_unique<TPixelStore>(std::max(width, 0), std::max(height, 0)));
}

void TARGB8888::SetStore(std::unique_ptr<TPixelStore> store) noexcept {
  Clear();
  own_ = std::move(store);
  current_ = own_.get();
  UpdateHasAlpha();
}

int32_t TARGB8888::GetWidth() const { return current_ ? current_->width : 0; }

int32_t TARGB8888::GetHeight() const { return current_ ? current_->height : 0; }

void TARGB8888::Assign(const TARGB8888* source) {
  if (!source) return;
  // The source is read before Clear, so Assign(this) keeps its own pixels. An empty source leaves
  // this image empty.
  bool alpha = source->HasAlpha();
  std::unique_ptr<TPixelStore> copy;
  if (source->current_) copy = std::make_unique<TPixelStore>(*source->current_);
  Clear();
  own_ = std::move(copy);
  current_ = own_.get();
  hasAlpha_ = alpha;
}

void TARGB8888::AssignBitmap(const TPixelStore* bitmap) {
  if (!bitmap) return;
  auto copy = std::make_unique<TPixelStore>(*bitmap);
  Clear();
  own_ = std::move(copy);
  current_ = own_.get();
  UpdateHasAlpha();
}

// Neither Clear nor the Id is touched. With nullptr and no own store the image becomes empty.
void TARGB8888::AttachBitmap(TPixelStore* store) {
  attached_ = store;
  current_ = store ? store : own_.get();
}

void TARGB8888::TouchId() { id_ = NextImageId(); }

bool TARGB8888::HasAlpha() const { return OnHasAlpha ? OnHasAlpha() : hasAlpha_; }

// Only own_ is scanned; with no own store, or while attached, the flag stays as set. all holds the
// AND of the alpha bytes seen, and the scan stops after the first row containing any alpha below
// 255.
void TARGB8888::UpdateHasAlpha() {
  hasAlpha_ = true;
  if (!own_) return;
  uint32_t all = 0xFF000000u;
  for (int32_t y = 0; y < own_->height && all == 0xFF000000u; ++y) {
    const uint32_t* row = own_->Row(y);
    for (int32_t x = 0; x < own_->width; ++x) all &= row[x] | 0x00FFFFFFu;
    // Drops the low bits that the OR kept set, so the loop test sees only alpha.
    all &= 0xFF000000u;
  }
  hasAlpha_ = all != 0xFF000000u;
}

} // namespace vel
