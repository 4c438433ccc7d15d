#pragma once
#include "imaging/image/pixel_budget.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vel {

class TStream;
class TPresentTarget;
struct TSurfaceDesc;

class EImageError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A picture's pixels: width x height words 0xAARRGGBB (bytes B, G, R, A in
// memory), row 0 at the top, rows width words apart. The ticket holds the
// pixels' bytes against the pixel budget for the store's life; a size the
// budget cannot give throws EImageError before anything is allocated.
struct TPixelStore {
  int32_t width = 0;
  int32_t height = 0;
  TPixelTicket ticket;
  std::vector<uint32_t> pixels;

  TPixelStore() = default;
  TPixelStore(int32_t w, int32_t h)
      : width(w), height(h), ticket(int64_t(w) * int64_t(h) * 4), pixels(size_t(w) * size_t(h)) {}
  uint32_t* Row(int32_t y) { return pixels.data() + size_t(y) * size_t(width); }
  const uint32_t* Row(int32_t y) const { return pixels.data() + size_t(y) * size_t(width); }
};

// A w x h store, or nothing when the budget or the memory cannot give it; for
// decoders that may not throw through a library's frames.
std::unique_ptr<TPixelStore> TryMakePixelStore(int32_t width, int32_t height);

// The next 24-bit change serial: 0 .. 16,777,215, then 0 again.
uint32_t NextImageId();

// Colour helpers shared by the imaging and presentation code.
uint32_t SwapRedBlue(uint32_t c);
uint32_t MakeARGB(int32_t a, int32_t r, int32_t g, int32_t b);
uint32_t AddColorSaturate(uint32_t c1, uint32_t c2);
uint32_t BlendARGB(uint32_t c1, uint32_t c2, int32_t w);
bool HasMMX();

struct TTextExtent {
  int32_t x = 0;
  int32_t y = 0;
};

// The one picture type of the engine. It owns a pixel store or borrows one
// (a movie lends its frame); every read, draw and output works on the current
// store. The Id changes on Clear (so on every load, resize and assign) and on
// TouchId, never on drawing: the draw list compares Ids to find changed bands.
class TARGB8888 {
public:
  TARGB8888();
  ~TARGB8888();
  TARGB8888(const TARGB8888&) = delete;
  TARGB8888& operator=(const TARGB8888&) = delete;

  // Life cycle and size.
  void Clear();
  // A new store of that size, made before the old one is given back: when
  // the budget refuses it (EImageError) the picture stays as it was.
  void SetSize(int32_t width, int32_t height);
  // Takes `store` as its own in place of what it held.
  void SetStore(std::unique_ptr<TPixelStore> store) noexcept;
  int32_t GetWidth() const;
  int32_t GetHeight() const;
  void Assign(const TARGB8888* source);
  void AssignBitmap(const TPixelStore* bitmap);
  // Borrows a store that outlives the attachment; nullptr returns to the own store.
  void AttachBitmap(TPixelStore* store);
  void TouchId();
  uint32_t Id() const { return id_; }

  // The current store, or nullptr when the image is empty.
  TPixelStore* Store() { return current_; }
  const TPixelStore* Store() const { return current_; }
  bool Empty() const { return current_ == nullptr; }

  // Alpha.
  bool HasAlpha() const;
  void UpdateHasAlpha();

  // Hooks: OnTime brings a moving picture's pixels up to the given time before
  // the draw list draws it; OnHasAlpha answers HasAlpha in place of the flag.
  std::function<void(int32_t timeMs)> OnTime;
  std::function<bool()> OnHasAlpha;

  // Loading and saving.
  bool LoadFromStream(TStream* stream, std::string_view name);
  bool LoadBmpStream(TStream* stream);
  bool LoadJpgStream(TStream* stream);
  bool LoadPngStream(TStream* stream);
  bool SaveToStream(TStream* stream) const;
  void SaveJpegToStream(TStream* stream, int32_t quality) const;

  // Output into a display's back buffer or any locked surface memory.
  int32_t DrawToSurface(TPresentTarget* display, int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                        int32_t bottom) const;
  int32_t CopyToSurfaceMemory(const TSurfaceDesc& desc, int32_t x, int32_t y, int32_t left, int32_t top,
                              int32_t right, int32_t bottom) const;

  // The draw family: this image is the source, drawn into destination.
  // Rectangles are left, top, right, bottom (right and bottom exclusive); rows
  // rowMin <= y < rowMax of the destination are written (Draw and FillRect:
  // every row). Widths are drawn in whole pairs of pixels.
  void Draw(TARGB8888* destination, int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
            int32_t bottom) const;
  void DrawBlend(TARGB8888* destination, int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                 int32_t bottom, uint32_t addColour, uint32_t mulColour, int32_t opacity, int32_t mode,
                 int32_t rowMin, int32_t rowMax) const;
  void DrawStretch(TARGB8888* destination, int32_t dx1, int32_t dy1, int32_t dx2, int32_t dy2, int32_t left,
                   int32_t top, int32_t right, int32_t bottom, uint32_t addColour, uint32_t mulColour,
                   int32_t opacity, int32_t mode, int32_t rowMin, int32_t rowMax) const;
  void DrawRotated(TARGB8888* destination, int32_t cx, int32_t cy, int32_t scaleX, int32_t scaleY, int32_t angle,
                   int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t addColour, uint32_t mulColour,
                   int32_t opacity, int32_t mode, int32_t rowMin, int32_t rowMax) const;
  void DrawMasked(TARGB8888* destination, int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                  int32_t bottom, uint32_t addColour, uint32_t mulColour, int32_t opacity, int32_t mode,
                  int32_t rowMin, int32_t rowMax) const;
  void AverageInto(TARGB8888* destination, int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                   int32_t bottom) const;
  // This image is A: C (destination) = mix of A and B at the same source
  // position; B is read only where it has pixels.
  void DrawDirect(TARGB8888* c, const TARGB8888* b, int32_t x, int32_t y, int32_t left, int32_t top,
                  int32_t right, int32_t bottom, int32_t alpha) const;
  void DrawMaskedDirect(TARGB8888* c, const TARGB8888* b, int32_t x, int32_t y, int32_t left, int32_t top,
                        int32_t right, int32_t bottom, int32_t level) const;

  // Fills and alpha setters on this image.
  void FillRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour);
  void FillRectBlend(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, int32_t mode,
                     int32_t rowMin, int32_t rowMax);
  void FillRectAdd(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour, uint32_t addColour,
                   int32_t alpha, int32_t mode, int32_t rowMin, int32_t rowMax);
  // This image is A: B = mode kernel of colour over A, same rectangle.
  void FillRectMode(TARGB8888* b, int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour,
                    int32_t mode) const;
  void SetAlphaRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t alpha);
  void SetAlphaFromImage(const TARGB8888* other);
  void ShiftWithFill(int32_t dx, int32_t dy, uint32_t colour);

  // Effects: whole-image operations in place on the current store; nothing on
  // an empty image, and the Id is kept (callers renew it).
  void ApplyLUT(const uint8_t (&table)[256]);
  void Blur(int32_t bx, int32_t by);
  void Levels(int32_t inLow, int32_t outLow, int32_t inHigh, int32_t outHigh);
  void StretchLevels(int32_t a, int32_t b);
  void Gamma(float g);
  void ContrastBrightness(float brightness, float contrast);
  void Saturation(float s);
  void ColorFilter(uint32_t colour, uint8_t mode);
  void Flip(bool horizontal, bool vertical);
  void ZoomAtCentre(int32_t cx, int32_t cy, float zoomX, float zoomY);
  // Bilinear stretch of a source rectangle into a destination rectangle.
  static void StretchDraw(const TARGB8888* source, TARGB8888* destination, int32_t dx1, int32_t dy1, int32_t dx2,
                          int32_t dy2, int32_t left, int32_t top, int32_t right, int32_t bottom);
  // Box-averaging reduction of a source rectangle into a destination rectangle.
  static void StretchDrawSmooth(const TARGB8888* source, TARGB8888* destination, int32_t dx1, int32_t dy1,
                                int32_t dx2, int32_t dy2, int32_t left, int32_t top, int32_t right, int32_t bottom);

  // Draws a Shift-JIS string with a font slot (see text_slots.h).
  void DrawText(int32_t x, int32_t y, std::string_view text, int32_t cellWidth, int32_t cellHeight,
                uint32_t colour, int32_t slot, bool vertical, TTextExtent& extent);

private:
  std::unique_ptr<TPixelStore> own_;
  TPixelStore* attached_ = nullptr; // not owned
  TPixelStore* current_ = nullptr;  // own_ or attached_
  bool hasAlpha_ = true;
  uint32_t id_ = 0;
};

// ApplyLUT with one table per channel; alpha is kept.
void ApplyRGBLUTs(TARGB8888* image, const uint8_t (&tableR)[256], const uint8_t (&tableG)[256],
                  const uint8_t (&tableB)[256]);

} // namespace vel
