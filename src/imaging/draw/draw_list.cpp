/*
 * Builds one frame at a time from the commands added since the last Render and composes it band by
 * band into a borrowed target picture. The Add methods fill a fixed array, keyed priority * 1024 +
 * sequence. Render appends the background, sorts by key and copies each command into the 60-row
 * bands it touches. It then compares each band's records with the last frame's and redraws only
 * the changed bands, each into a worker's scratch picture before it goes to the target. Render
 * ends by swapping the band sets, so PresentToSurface and BandDrawn see the frame just drawn, and
 * by emptying the command list.
 */
#include "imaging/draw/draw_list.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "base/saturate.h"
#include "imaging/draw/interlace.h"
#include "imaging/draw/worker_pool.h"
#include "platform/surface.h"

namespace vel {

namespace {

// Multiplied by 1024 in Render, this gives the background the key -67,108,864 plus the command
// count.
constexpr int32_t BackgroundPriority = -65536;
// The background covers the largest screen there is.
constexpr int32_t ScreenLimit = 4096;

// A y coordinate moved up by a band's top, for drawing into the band's scratch rows.
int32_t BandY(int32_t y, int32_t top) { return SaturateToInt32(int64_t(y) - top); }

} // namespace

bool TDrawCommand::SameDrawing(const TDrawCommand& o) const {
  // The key is compared too, which is why band records carry key 0: two frames with the same
  // drawings match even when their sequence numbers differ.
  return kind == o.kind && mode == o.mode && image == o.image && mask == o.mask && srcLeft == o.srcLeft &&
         srcTop == o.srcTop && srcRight == o.srcRight && srcBottom == o.srcBottom && x1 == o.x1 && y1 == o.y1 &&
         x2 == o.x2 && y2 == o.y2 && aux == o.aux && key == o.key && addColour == o.addColour &&
         mulColour == o.mulColour && opacity == o.opacity && ids == o.ids;
}

TARGB8888CellDraw::TARGB8888CellDraw() {
  // Starts at 64 x 64 with no target, so Render draws no band until ResizeToImage supplies one.
  SetScreenSize(64, 64);
  ResetFrame();
}

TARGB8888CellDraw::~TARGB8888CellDraw() = default;

void TARGB8888CellDraw::ResizeToImage(TARGB8888* target) {
  if (!target) return;
  // The size is set before target_ changes, so a refused size leaves the old target in place.
  SetScreenSize(target->GetWidth(), target->GetHeight());
  target_ = target;
  ResetFrame();
}

void TARGB8888CellDraw::SetScreenSize(int32_t width, int32_t height) {
  // Negative sizes become 0, which gives no bands.
  width = std::max(width, 0);
  height = std::max(height, 0);
  // Everything is made before anything is replaced, so a refusal keeps the
  // list whole at its old size. The same width keeps the scratch pictures.
  std::vector<std::unique_ptr<TARGB8888>> scratch;
  // The scratch pictures depend only on the width: there is one per shared worker, each width + 4
  // by 64, which leaves room for a 60-row band.
  if (width != width_ || scratch_.empty()) {
    for (int32_t i = 0; i < TWorkerPool::Shared().Size(); ++i) {
      scratch.push_back(std::make_unique<TARGB8888>());
      scratch.back()->SetStore(std::make_unique<TPixelStore>(width + 4, 64));
    }
  }
  // The count rounds up: a height of 130 gives 2 full bands and one of 10 rows, 3 in all.
  const int32_t bandCount = height / BandHeight + (height % BandHeight > 0 ? 1 : 0);
  // The copies keep the existing bands' contents; resizing only adds empty bands or drops those
  // past the end.
  std::vector<TBand> current(current_), previous(previous_);
  std::vector<int32_t> afterImage(afterImage_), redraw(redraw_);
  current.resize(size_t(bandCount));
  previous.resize(size_t(bandCount));
  afterImage.resize(size_t(bandCount));
  redraw.resize(size_t(bandCount));

  // From here on only swaps and plain assignments run, so the new size replaces the old as a
  // whole.
  if (!scratch.empty()) scratch_.swap(scratch);
  current_.swap(current);
  previous_.swap(previous);
  afterImage_.swap(afterImage);
  redraw_.swap(redraw);
  width_ = width;
  height_ = height;
  bandCount_ = bandCount;
}

void TARGB8888CellDraw::ResetFrame() {
  count_ = 0;
  // Emptying the last frame's records makes every band that now has records compare as changed in
  // the next Render.
  for (auto& band : previous_) band = TBand{};
}

void TARGB8888CellDraw::Reset() {
  count_ = 0;
  for (auto& band : previous_) band = TBand{};
  for (auto& band : current_) band = TBand{};
  // Zeroing the counters stops any after-image averaging; redraw_ is left as it is.
  std::fill(afterImage_.begin(), afterImage_.end(), 0);
}

bool TARGB8888CellDraw::BandDrawn(int32_t band) const {
  return band >= 0 && band < bandCount_ && previous_[size_t(band)].drawn == 1;
}

void TARGB8888CellDraw::AddCommand(int32_t kind, int32_t mode, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                                   int32_t srcLeft, int32_t srcTop, int32_t srcRight, int32_t srcBottom,
                                   int32_t priority, int32_t aux, int32_t opacity, uint32_t addColour,
                                   uint32_t mulColour, const TARGB8888* image, const TARGB8888* mask, int32_t time) {
  // Commands past MaxCommands are dropped without notice; the extra array slot stays free for
  // Render's background.
  if (count_ >= MaxCommands) return;
  kind &= 255;
  // Rotated commands keep x1, y1 as the centre and x2, y2 as scales, so they are neither tested
  // for size nor reordered.
  if (kind != 3) {
    // Rectangles are drawn the same either way round; ordered, they also band correctly.
    if (x1 == x2 && y1 == y2) return;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    if (srcLeft > srcRight) std::swap(srcLeft, srcRight);
    if (srcTop > srcBottom) std::swap(srcTop, srcBottom);
  }
  TDrawCommand& c = commands_[size_t(count_)];
  c.kind = kind;
  c.mode = mode & 255;
  c.image = image;
  c.mask = mask;
  c.srcLeft = srcLeft;
  c.srcTop = srcTop;
  c.srcRight = srcRight;
  c.srcBottom = srcBottom;
  c.x1 = x1;
  c.y1 = y1;
  c.x2 = x2;
  c.y2 = y2;
  c.aux = aux;
  // Within one priority, later commands sort after earlier ones: at priority 2, the third command
  // added gets 2 * 1024 + 2 = 2050. Saturation keeps extreme priorities from wrapping.
  c.key = SaturateToInt32(int64_t(priority) * 1024 + count_);
  c.addColour = addColour;
  c.mulColour = mulColour;
  c.opacity = opacity;
  c.ids = (image ? image->Id() : 0) | (mask ? mask->Id() : 0);
  c.time = time;
  ++count_;
}

void TARGB8888CellDraw::AddDraw(int32_t x, int32_t y, int32_t srcLeft, int32_t srcTop, int32_t srcRight,
                                int32_t srcBottom, int32_t priority, int32_t aux, const TARGB8888* image,
                                int32_t time, int32_t opacity, uint32_t addColour, uint32_t mulColour, int32_t mode) {
  // The destination size comes from the source size, taken as a magnitude in 64 bits so that
  // reversed or extreme edges neither overflow nor go negative.
  int32_t w = SaturateToInt32(std::abs(int64_t(srcRight) - srcLeft));
  int32_t h = SaturateToInt32(std::abs(int64_t(srcBottom) - srcTop));
  AddCommand(1, mode, x, y, SaturateToInt32(int64_t(x) + w), SaturateToInt32(int64_t(y) + h), srcLeft, srcTop, srcRight, srcBottom,
             priority, aux, opacity, addColour, mulColour, image, nullptr, time);
}

void TARGB8888CellDraw::AddStretch(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t srcLeft, int32_t srcTop,
                                   int32_t srcRight, int32_t srcBottom, int32_t priority, int32_t aux,
                                   const TARGB8888* image, int32_t time, int32_t opacity, uint32_t addColour,
                                   uint32_t mulColour, int32_t mode) {
  // A stretch to the same size is recorded as a plain draw (kind 1).
  if (int64_t(x2) - x1 == int64_t(srcRight) - srcLeft && int64_t(y2) - y1 == int64_t(srcBottom) - srcTop) {
    AddDraw(x1, y1, srcLeft, srcTop, srcRight, srcBottom, priority, aux, image, time, opacity, addColour, mulColour,
            mode);
    return;
  }
  AddCommand(2, mode, x1, y1, x2, y2, srcLeft, srcTop, srcRight, srcBottom, priority, aux, opacity, addColour,
             mulColour, image, nullptr, time);
}

void TARGB8888CellDraw::AddRotated(int32_t cx, int32_t cy, int32_t scaleX, int32_t scaleY, int32_t srcLeft,
                                   int32_t srcTop, int32_t srcRight, int32_t srcBottom, int32_t priority,
                                   int32_t angle, const TARGB8888* image, int32_t time, int32_t opacity,
                                   uint32_t addColour, uint32_t mulColour, int32_t mode) {
  // Zero or negative scales and empty source rectangles are refused.
  if (scaleX < 1 || scaleY < 1 || int64_t(srcRight) - srcLeft < 1 || int64_t(srcBottom) - srcTop < 1) return;
  // Half extents round down, so an odd source width loses a column: width 9 gives hw 4 and a
  // destination of cx - 4 .. cx + 4, 8 wide.
  int64_t hw = (int64_t(srcRight) - srcLeft) >> 1;
  int64_t hh = (int64_t(srcBottom) - srcTop) >> 1;
  // DistributeCommand turns the angle into radians as aux * 3.1415 / 2048, so any multiple of 4096
  // is drawn unrotated: as a plain draw, or as a stretch when scaled. For example, hw 50 at scaleX
  // 8192 spans cx - 100 .. cx + 100.
  if (angle % 4096 == 0) {
    int64_t sw = hw, sh = hh;
    int32_t kind = 1;
    if (scaleX != 4096 || scaleY != 4096) {
      sw = hw * scaleX / 4096;
      sh = hh * scaleY / 4096;
      kind = 2;
    }
    AddCommand(kind, mode, SaturateToInt32(cx - sw), SaturateToInt32(cy - sh), SaturateToInt32(cx + sw), SaturateToInt32(cy + sh), srcLeft, srcTop,
               srcRight, srcBottom, priority, 0, opacity, addColour, mulColour, image, nullptr, time);
    return;
  }
  AddCommand(3, mode, cx, cy, scaleX, scaleY, srcLeft, srcTop, srcRight, srcBottom, priority, angle, opacity,
             addColour, mulColour, image, nullptr, time);
}

void TARGB8888CellDraw::AddMasked(int32_t x, int32_t y, int32_t srcLeft, int32_t srcTop, int32_t srcRight,
                                  int32_t srcBottom, int32_t priority, int32_t aux, const TARGB8888* image,
                                  int32_t opacity, uint32_t addColour, uint32_t mulColour, int32_t mode) {
  int32_t w = SaturateToInt32(std::abs(int64_t(srcRight) - srcLeft));
  int32_t h = SaturateToInt32(std::abs(int64_t(srcBottom) - srcTop));
  AddCommand(4, mode, x, y, SaturateToInt32(int64_t(x) + w), SaturateToInt32(int64_t(y) + h), srcLeft, srcTop, srcRight, srcBottom,
             priority, aux, opacity, addColour, mulColour, image, nullptr, 0);
}

void TARGB8888CellDraw::AddFillRGB(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t priority, int32_t aux,
                                   int32_t opacity, uint32_t addColour, uint32_t rgb, int32_t mode) {
  AddCommand(0, mode, x1, y1, x2, y2, 0, 0, 0, 0, priority, aux, opacity, addColour, rgb, nullptr, nullptr, 0);
}

void TARGB8888CellDraw::AddFill(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t priority, int32_t aux,
                                uint32_t argb, int32_t mode) {
  // The top byte becomes the opacity and the low 24 bits the colour: 0x80FF0000 gives opacity 128
  // and colour 0xFF0000.
  AddFillRGB(x1, y1, x2, y2, priority, aux, int32_t(argb >> 24), 0, argb & 0xFFFFFFu, mode);
}

void TARGB8888CellDraw::InvalidateRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  // Kind 6 draws nothing; it only marks the bands it covers, so that Render counts them as
  // changed.
  AddCommand(6, 0, x1, y1, x2, y2, 0, 0, 0, 0, 0, 0, 255, 0, 0xFFFFFF, nullptr, nullptr, 0);
}

void TARGB8888CellDraw::InvalidateAll() { InvalidateRect(0, 0, ScreenLimit, ScreenLimit); }

void TARGB8888CellDraw::AddAfterImage() {
  // Kind 5 only raises afterImageFlag_. Its rectangle spans the largest screen, so it is never
  // skipped as off screen.
  AddCommand(5, 0, 0, 0, ScreenLimit - 1, ScreenLimit - 1, 0, 0, 0, 0, 0, 0, 255, 0, 0xFFFFFF, nullptr, nullptr, 0);
}

// Returns 0 for a command that shows nothing, 1 for one that paints its whole rectangle opaquely,
// and 2 for one that blends with what lies beneath.
int32_t TARGB8888CellDraw::CommandCoverage(const TDrawCommand& c) const {
  if (c.opacity == 0) return 0;
  if (c.kind >= 1 && c.kind <= 4 && !c.image) return 0;
  // Rotated, masked and the marker kinds are always treated as blending.
  if (c.kind >= 3) return 2;
  uint32_t colour = AddColorSaturate(c.mulColour, c.addColour) & 0xFFFFFFu;
  bool opaque = c.opacity == 255;
  int32_t coverage = 2;
  switch (c.mode) {
  case 1:
  case 2:
    coverage = opaque ? 1 : 2;
    break;
  case 3:
  case 6:
    // Modes 3 and 6 count as covering only when the combined colour from AddColorSaturate equals
    // white for a fill, or the add colour for a picture.
    coverage = opaque && colour == (c.kind == 0 ? 0xFFFFFFu : (c.addColour & 0xFFFFFFu)) ? 1 : 2;
    break;
  case 4:
  case 7:
    coverage = opaque && colour == 0 ? 1 : 2;
    break;
  default:
    break;
  }
  if (c.kind == 0 || coverage != 1) return coverage;
  // A picture must also meet two more conditions: it has no alpha, and its source rectangle lies
  // inside the picture.
  if (c.image->HasAlpha()) return 2;
  bool inside = c.srcLeft >= 0 && c.srcTop >= 0 && c.image->GetWidth() >= c.srcRight &&
                c.image->GetHeight() >= c.srcBottom;
  return inside ? 1 : 2;
}

void TARGB8888CellDraw::DistributeCommand(const TDrawCommand& c) {
  int64_t first = 0, last = 0;
  // For a rotated command only the y of each scaled, rotated corner is needed, to find the rows it
  // spans.
  if (c.kind == 3) {
    int64_t hw = (int64_t(c.srcRight) - c.srcLeft) >> 1;
    int64_t hh = (int64_t(c.srcBottom) - c.srcTop) >> 1;
    double radians = c.aux * 3.1415 / 2048;
    double s = std::sin(radians), co = std::cos(radians);
    int64_t ys[4];
    const int64_t corners[4][2] = {{-hw, -hh}, {hw, -hh}, {-hw, hh}, {hw, hh}};
    for (int i = 0; i < 4; ++i) {
      int64_t x = corners[i][0] * c.x2 / 4096;
      int64_t y = corners[i][1] * c.y2 / 4096;
      ys[i] = int64_t(std::trunc(double(x) * s + double(y) * co)) + c.y1;
    }
    std::sort(ys, ys + 4);
    // Division truncates toward zero, so a corner at y -30 lands in band 0 as well; the clamp
    // below keeps the range inside the bands.
    first = ys[0] / BandHeight;
    last = ys[3] / BandHeight;
  } else {
    // Rectangles lying wholly to the left of, above, to the right of or below the screen touch no
    // band.
    if ((c.x1 < 0 && c.x2 < 0) || (c.y1 < 0 && c.y2 < 0) || (c.x1 > width_ && c.x2 > width_) ||
        (c.y1 > height_ && c.y2 > height_))
      return;
    // For example, y1 50 and y2 130 give bands 0 to 2.
    first = c.y1 / BandHeight;
    last = c.y2 / BandHeight;
  }
  first = std::clamp<int64_t>(first, 0, bandCount_ - 1);
  last = std::clamp<int64_t>(last, 0, bandCount_ - 1);
  int32_t coverage = CommandCoverage(c);
  for (int64_t b = first; b <= last; ++b) {
    TBand& band = current_[size_t(b)];
    if (c.kind == 5) {
      afterImageFlag_ = true;
      continue;
    }
    if (c.kind == 6) {
      band.drawn = 1;
      continue;
    }
    int32_t bandCoverage = coverage;
    // A covering command keeps coverage 1 only in a band it fills from left to right and from top
    // to bottom; elsewhere it blends like any other.
    if (bandCoverage == 1 && c.kind != 3 &&
        !(c.x1 <= 0 && c.x2 >= width_ && c.y1 <= b * BandHeight && c.y2 >= (b + 1) * BandHeight))
      bandCoverage = 2;
    // A band it fills hides everything drawn before it, so the earlier records are dropped.
    if (bandCoverage == 1) band.count = 0;
    // Records past MaxBandRecords in one band are dropped.
    if (bandCoverage != 0 && band.count < MaxBandRecords) {
      band.records[size_t(band.count)] = c;
      band.records[size_t(band.count)].key = 0;
      ++band.count;
    }
  }
}

bool TARGB8888CellDraw::BandUnchanged(int32_t b) const {
  const TBand& now = current_[size_t(b)];
  const TBand& before = previous_[size_t(b)];
  // Bands match only when they hold the same records in the same order; the sort by key makes that
  // order repeatable.
  if (now.count != before.count) return false;
  for (int32_t i = 0; i < now.count; ++i)
    if (!now.records[size_t(i)].SameDrawing(before.records[size_t(i)])) return false;
  return true;
}

void TARGB8888CellDraw::DrawBand(int32_t b, TARGB8888& scratch) {
  const int32_t top = b * BandHeight;
  // A band whose background is not opaque shows transparent black, never rows of another band.
  std::fill_n(scratch.Store()->pixels.begin(), size_t(scratch.GetWidth()) * BandHeight, 0u);
  const TBand& band = current_[size_t(b)];
  for (int32_t i = 0; i < band.count; ++i) {
    const TDrawCommand& c = band.records[size_t(i)];
    switch (c.kind) {
    case 0:
      // Each record is drawn with y moved up by the band's top and limited to rows 0 .. BandHeight
      // of the scratch picture.
      scratch.FillRectAdd(c.x1, BandY(c.y1, top), c.x2, BandY(c.y2, top), c.mulColour, c.addColour, c.opacity, c.mode,
                          0, BandHeight);
      break;
    case 1:
      c.image->DrawBlend(&scratch, c.x1, BandY(c.y1, top), c.srcLeft, c.srcTop, c.srcRight, c.srcBottom, c.addColour,
                         c.mulColour, c.opacity, c.mode, 0, BandHeight);
      break;
    case 2:
      c.image->DrawStretch(&scratch, c.x1, BandY(c.y1, top), c.x2, BandY(c.y2, top), c.srcLeft, c.srcTop, c.srcRight,
                           c.srcBottom, c.addColour, c.mulColour, c.opacity, c.mode, 0, BandHeight);
      break;
    case 3:
      c.image->DrawRotated(&scratch, c.x1, BandY(c.y1, top), c.x2, c.y2, c.aux, c.srcLeft, c.srcTop, c.srcRight,
                           c.srcBottom, c.addColour, c.mulColour, c.opacity, c.mode, 0, BandHeight);
      break;
    case 4:
      c.image->DrawMasked(&scratch, c.x1, BandY(c.y1, top), c.srcLeft, c.srcTop, c.srcRight, c.srcBottom,
                          c.addColour, c.mulColour, c.opacity, c.mode, 0, BandHeight);
      break;
    default:
      break;
    }
  }
  // The finished band is blended in mode 1 onto the target at its own top. While its after-image
  // counter runs, the band is averaged in instead, and each such draw uses up one count.
  if (afterImage_[size_t(b)] == 0) {
    scratch.DrawBlend(target_, 0, top, 0, 0, width_, BandHeight, 0, 0xFFFFFF, 255, 1, 0, height_);
  } else {
    scratch.AverageInto(target_, 0, top, 0, 0, width_, BandHeight);
    --afterImage_[size_t(b)];
  }
}

void TARGB8888CellDraw::Render(uint32_t backColour, bool interlace, int32_t priorityLimit) {
  TInterlaceScope interlaceScope(interlace);

  // The background is always the first command by key, and always has room.
  TDrawCommand& back = commands_[size_t(count_)];
  back = TDrawCommand{};
  back.kind = 0;
  // It is drawn in mode 2 over the full screen size, with its opacity taken from the colour's top
  // byte.
  back.mode = 2;
  back.x2 = ScreenLimit;
  back.y2 = ScreenLimit;
  back.key = BackgroundPriority * 1024 + count_;
  back.opacity = int32_t(backColour >> 24);
  back.mulColour = backColour & 0xFFFFFFu;
  const int32_t total = count_ + 1;

  afterImageFlag_ = false;
  // Band record counts and invalidation marks start afresh; the last frame's stay in previous_ for
  // comparison.
  for (auto& band : current_) {
    band.count = 0;
    band.drawn = 0;
  }

  std::array<int16_t, MaxCommands + 1> order;
  // Sorting indices rather than the commands keeps each command in its slot; int16_t holds all
  // 1025 indices.
  std::iota(order.begin(), order.begin() + total, int16_t(0));
  std::sort(order.begin(), order.begin() + total,
            [&](int16_t a, int16_t b) { return commands_[size_t(a)].key < commands_[size_t(b)].key; });

  // Commands whose key reaches priorityLimit * 1024 are left out: a limit of 5 skips every key
  // from 5120 up.
  const int64_t keyLimit = int64_t(priorityLimit) * 1024;
  for (int32_t i = 0; i < total; ++i) {
    const TDrawCommand& c = commands_[size_t(order[size_t(i)])];
    if (c.key >= keyLimit) continue;
    // Each included command's picture has its OnTime hook called with the command's time, whether
    // or not its bands are drawn.
    if (c.image && c.image->OnTime) c.image->OnTime(c.time);
    if (bandCount_ > 0) DistributeCommand(c);
  }

  std::vector<int32_t> toDraw;
  if (target_ && target_->Store()) {
    for (int32_t b = 0; b < bandCount_ && b * BandHeight < height_; ++b) {
      // A band counts as changed when its records differ from the last frame's, when an invalidate
      // marked it, or while its after-image counter runs.
      bool changed = !BandUnchanged(b) || current_[size_t(b)].drawn == 1 || afterImage_[size_t(b)] > 0;
      int32_t& redraw = redraw_[size_t(b)];
      // A changed band is drawn in this frame and the next two, so both
      // interlace phases and a settling frame get its final picture.
      if (changed) {
        // Traced: a change sets the counter to 2 and draws. The next two unchanged frames also
        // draw, with the counter going from 2 to 1 and then from 1 to 0. The frame after that is
        // skipped.
        redraw = 2;
      } else if (redraw < 1) {
        continue;
      } else {
        --redraw;
      }
      // An after-image command restarts the 16-frame averaging for every band drawn this frame.
      if (afterImageFlag_) afterImage_[size_t(b)] = 16;
      // This mark is what BandDrawn and PresentToSurface read after the swap below.
      current_[size_t(b)].drawn = 1;
      toDraw.push_back(b);
    }
  }

  // Moving pictures are brought up to each record's time here, on this thread,
  // before the bands are drawn in parallel.
  for (int32_t b : toDraw) {
    const TBand& band = current_[size_t(b)];
    for (int32_t i = 0; i < band.count; ++i) {
      const TDrawCommand& c = band.records[size_t(i)];
      if (c.image && c.image->OnTime) c.image->OnTime(c.time);
    }
  }

  // Each worker draws into its own scratch picture, so bands drawn at the same time share no
  // scratch rows; the serial path uses worker 0's.
  auto drawOne = [&](int32_t worker, int32_t item) { DrawBand(toDraw[size_t(item)], *scratch_[size_t(worker)]); };
  if (parallel_) {
    TWorkerPool::Shared().Run(int32_t(toDraw.size()), drawOne);
  } else {
    for (int32_t item = 0; item < int32_t(toDraw.size()); ++item) drawOne(0, item);
  }

  // After the swap, previous_ holds this frame for the next comparison and for BandDrawn; the
  // command list is emptied for the next frame.
  std::swap(current_, previous_);
  count_ = 0;
}

void TARGB8888CellDraw::PresentToSurface(TPresentTarget* display, bool full, bool interlace) {
  if (!display || !target_) return;
  TLockableSurface* surface = display->BackBuffer();
  if (!surface) return;
  TSurfaceDesc desc;
  // Nothing is written or presented when the back buffer cannot be locked.
  if (!surface->Lock(desc)) return;
  {
    TInterlaceScope interlaceScope(interlace);
    auto write = [&](int32_t top, int32_t bottom) {
      target_->CopyToSurfaceMemory(desc, 0, top, 0, top, width_, bottom);
      surface->MarkRowsWritten(top, bottom);
    };
    if (full) {
      write(0, height_);
    } else {
      // Neighbouring drawn bands go out as one run of rows.
      for (int32_t b = 0; b < bandCount_;) {
        if (!BandDrawn(b)) {
          ++b;
          continue;
        }
        int32_t end = b;
        while (end < bandCount_ && BandDrawn(end)) ++end;
        // Drawn bands 1 and 2 followed by an undrawn band 3 go out as rows 60 to 180; the last run
        // is cut at the screen height.
        write(b * BandHeight, std::min(end * BandHeight, height_));
        b = end;
      }
    }
  }
  surface->Unlock();
  display->Flip(true);
}

} // namespace vel
