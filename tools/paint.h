#pragma once
// A small painter for the sample game's pictures: shapes are tests of a point,
// sampled 4 x 4 times per pixel so that their edges come out smooth, and laid
// one over the other with their alpha.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace vel::paint {

struct TColour {
  double r = 0, g = 0, b = 0, a = 1; // 0..1, not premultiplied
};

inline TColour Rgb(uint32_t rgb, double alpha = 1) {
  return {((rgb >> 16) & 255) / 255.0, ((rgb >> 8) & 255) / 255.0, (rgb & 255) / 255.0, alpha};
}

inline TColour Mix(const TColour& a, const TColour& b, double t) {
  t = std::clamp(t, 0.0, 1.0);
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

inline double SmoothStep(double edge0, double edge1, double x) {
  const double t = std::clamp((x - edge0) / (edge1 - edge0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// Straight-alpha pixels in premultiplied form while painting.
class TCanvas {
public:
  TCanvas(int32_t width, int32_t height) : width_(width), height_(height), pixels_(size_t(width) * size_t(height)) {}
  // A canvas whose top left pixel lies at (left, top) of the picture's own
  // coordinates, which every shape and colour is given in.
  TCanvas(int32_t left, int32_t top, int32_t width, int32_t height) : TCanvas(width, height) {
    left_ = left;
    top_ = top;
  }

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }

  // Lays `colour(x, y)` over every pixel in proportion to how much of it
  // `inside(x, y)` covers, within the rectangle [x0, x1) x [y0, y1).
  template <class Inside, class Colour>
  void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Inside inside, Colour colour) {
    x0 = std::max(x0, left_);
    y0 = std::max(y0, top_);
    x1 = std::min(x1, left_ + width_);
    y1 = std::min(y1, top_ + height_);
    for (int32_t y = y0; y < y1; ++y)
      for (int32_t x = x0; x < x1; ++x) {
        int hits = 0;
        for (int sy = 0; sy < 4; ++sy)
          for (int sx = 0; sx < 4; ++sx) hits += inside(x + (sx + 0.5) / 4, y + (sy + 0.5) / 4) ? 1 : 0;
        if (hits) Over(x, y, colour(x + 0.5, y + 0.5), hits / 16.0);
      }
  }
  template <class Inside> void Fill(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Inside inside, TColour colour) {
    Fill(x0, y0, x1, y1, inside, [&](double, double) { return colour; });
  }
  // Covers the whole canvas with `colour(x, y)`.
  template <class Colour> void Wash(Colour colour) {
    for (int32_t y = top_; y < top_ + height_; ++y)
      for (int32_t x = left_; x < left_ + width_; ++x) Over(x, y, colour(x + 0.5, y + 0.5), 1);
  }

  // 0xAARRGGBB, straight alpha, row by row.
  std::vector<uint32_t> Pixels() const {
    std::vector<uint32_t> out(pixels_.size());
    for (size_t i = 0; i < pixels_.size(); ++i) {
      const TPremultiplied& p = pixels_[i];
      const auto byte = [](double v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
      const double a = p.a > 0 ? p.a : 1;
      out[i] = p.a <= 0 ? 0 : byte(p.a) << 24 | byte(p.r / a) << 16 | byte(p.g / a) << 8 | byte(p.b / a);
    }
    return out;
  }

private:
  struct TPremultiplied {
    double r = 0, g = 0, b = 0, a = 0;
  };

  void Over(int32_t x, int32_t y, const TColour& c, double coverage) {
    TPremultiplied& d = pixels_[size_t(y - top_) * size_t(width_) + size_t(x - left_)];
    const double a = c.a * coverage;
    d.r = c.r * a + d.r * (1 - a);
    d.g = c.g * a + d.g * (1 - a);
    d.b = c.b * a + d.b * (1 - a);
    d.a = a + d.a * (1 - a);
  }

  int32_t left_ = 0;
  int32_t top_ = 0;
  int32_t width_;
  int32_t height_;
  std::vector<TPremultiplied> pixels_;
};

// Point tests of the shapes the pictures are made of.
inline auto Ellipse(double cx, double cy, double rx, double ry) {
  return [=](double x, double y) {
    const double dx = (x - cx) / rx, dy = (y - cy) / ry;
    return dx * dx + dy * dy <= 1;
  };
}

// The polygon's inside by the even-odd rule.
inline auto Polygon(std::vector<std::pair<double, double>> points) {
  return [points = std::move(points)](double x, double y) {
    bool in = false;
    for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
      const auto [xi, yi] = points[i];
      const auto [xj, yj] = points[j];
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
  };
}

// Inside a rectangle with rounded corners of radius r.
inline auto RoundedBox(double x0, double y0, double x1, double y1, double r) {
  return [=](double x, double y) {
    if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
    const double cx = x < x0 + r ? x0 + r : (x > x1 - r ? x1 - r : x);
    const double cy = y < y0 + r ? y0 + r : (y > y1 - r ? y1 - r : y);
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r;
  };
}

// A box with rounded corners of `radius`: `fill` inside a two-pixel `border`,
// clear outside its corners.
inline TCanvas Box(int32_t width, int32_t height, double radius, TColour border, TColour fill) {
  TCanvas canvas(width, height);
  canvas.Fill(0, 0, width, height, RoundedBox(0, 0, width, height, radius), border);
  canvas.Fill(0, 0, width, height, RoundedBox(2, 2, width - 2, height - 2, radius - 2), fill);
  return canvas;
}

// Repeatable numbers in 0..1 (stars, glints, waves), from `state`.
inline double Random(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return (state >> 8) / double(1u << 24);
}

} // namespace vel::paint
