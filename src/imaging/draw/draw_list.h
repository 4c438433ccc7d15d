#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "imaging/image/argb_image.h"

namespace vel {

class TPresentTarget;

// One draw command of a frame. For kind 3 (rotated) x1, y1 hold the centre and
// x2, y2 the scales in 1/4096, and aux the angle.
struct TDrawCommand {
  int32_t kind = 0; // 0 fill, 1 draw, 2 stretch, 3 rotated, 4 masked, 5 after-image, 6 invalidate
  int32_t mode = 0;
  const TARGB8888* image = nullptr; // borrowed
  const TARGB8888* mask = nullptr;  // borrowed
  int32_t srcLeft = 0, srcTop = 0, srcRight = 0, srcBottom = 0;
  int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int32_t aux = 0;
  int32_t key = 0; // priority * 1024 + sequence; 0 in band records
  uint32_t addColour = 0;
  uint32_t mulColour = 0; // the fill colour of kind 0
  int32_t opacity = 0;
  uint32_t ids = 0; // the image's and the mask's Ids when added
  int32_t time = 0; // handed to the image's OnTime hook; not part of change detection

  // Equal in everything that shows on screen (all but time).
  bool SameDrawing(const TDrawCommand& other) const;
};

// Composes one frame per Render from the commands added since the last one,
// in 60-line bands, redrawing only the bands whose commands changed (and, to
// let interlaced frames settle, the two frames after), and presents only the
// bands drawn. Bands are drawn in parallel on the shared worker pool; the
// result is the same as a serial render.
class TARGB8888CellDraw {
public:
  static constexpr int32_t BandHeight = 60;
  static constexpr int32_t MaxCommands = 1024;
  static constexpr int32_t MaxBandRecords = 64;

  TARGB8888CellDraw();
  ~TARGB8888CellDraw();
  TARGB8888CellDraw(const TARGB8888CellDraw&) = delete;
  TARGB8888CellDraw& operator=(const TARGB8888CellDraw&) = delete;

  // Composes into target (borrowed) from now on, at its size; nothing when null.
  void ResizeToImage(TARGB8888* target);
  // Bands and scratch pictures for that size. When the budget refuses them
  // (EImageError) the list keeps its old size whole; the same width needs
  // nothing new beyond the bands.
  void SetScreenSize(int32_t width, int32_t height);
  // Forgets the commands and the last frame, so the next Render draws every band.
  void ResetFrame();
  // As ResetFrame, and also ends after-image trails; the redraw counters stay.
  void Reset();

  void AddCommand(int32_t kind, int32_t mode, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t srcLeft,
                  int32_t srcTop, int32_t srcRight, int32_t srcBottom, int32_t priority, int32_t aux,
                  int32_t opacity, uint32_t addColour, uint32_t mulColour, const TARGB8888* image,
                  const TARGB8888* mask, int32_t time);
  void AddDraw(int32_t x, int32_t y, int32_t srcLeft, int32_t srcTop, int32_t srcRight, int32_t srcBottom,
               int32_t priority, int32_t aux, const TARGB8888* image, int32_t time, int32_t opacity,
               uint32_t addColour, uint32_t mulColour, int32_t mode);
  void AddStretch(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t srcLeft, int32_t srcTop,
                  int32_t srcRight, int32_t srcBottom, int32_t priority, int32_t aux, const TARGB8888* image,
                  int32_t time, int32_t opacity, uint32_t addColour, uint32_t mulColour, int32_t mode);
  void AddRotated(int32_t cx, int32_t cy, int32_t scaleX, int32_t scaleY, int32_t srcLeft, int32_t srcTop,
                  int32_t srcRight, int32_t srcBottom, int32_t priority, int32_t angle, const TARGB8888* image,
                  int32_t time, int32_t opacity, uint32_t addColour, uint32_t mulColour, int32_t mode);
  void AddMasked(int32_t x, int32_t y, int32_t srcLeft, int32_t srcTop, int32_t srcRight, int32_t srcBottom,
                 int32_t priority, int32_t aux, const TARGB8888* image, int32_t opacity, uint32_t addColour,
                 uint32_t mulColour, int32_t mode);
  void AddFillRGB(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t priority, int32_t aux, int32_t opacity,
                  uint32_t addColour, uint32_t rgb, int32_t mode);
  void AddFill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t priority, int32_t aux, uint32_t argb,
               int32_t mode);
  void InvalidateRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
  void InvalidateAll();
  void AddAfterImage();

  // Composes the frame into the target: commands of a priority below
  // priorityLimit, over a background of backColour.
  void Render(uint32_t backColour, bool interlace, int32_t priorityLimit);
  // Writes the bands drawn by the last Render (every row when full) into the
  // display's back buffer and presents it.
  void PresentToSurface(TPresentTarget* display, bool full, bool interlace);

  // Draws bands one after another on the calling thread (for comparisons).
  void SetParallel(bool parallel) { parallel_ = parallel; }

  int32_t BandCount() const { return bandCount_; }
  int32_t CommandCount() const { return count_; }
  // Whether band b was drawn by the last Render.
  bool BandDrawn(int32_t band) const;

private:
  struct TBand {
    int32_t count = 0;
    int32_t drawn = 0;
    std::array<TDrawCommand, MaxBandRecords> records;
  };

  int32_t CommandCoverage(const TDrawCommand& command) const;
  bool BandUnchanged(int32_t band) const;
  void DistributeCommand(const TDrawCommand& command);
  void DrawBand(int32_t band, TARGB8888& scratch);

  // The background has its own slot, so a full list never loses it.
  std::array<TDrawCommand, MaxCommands + 1> commands_;
  int32_t count_ = 0;
  std::vector<TBand> current_;
  std::vector<TBand> previous_;
  std::vector<int32_t> afterImage_;
  std::vector<int32_t> redraw_;
  std::vector<std::unique_ptr<TARGB8888>> scratch_; // one per worker
  TARGB8888* target_ = nullptr;                     // borrowed
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t bandCount_ = 0;
  bool afterImageFlag_ = false;
  bool parallel_ = true;
};

} // namespace vel
