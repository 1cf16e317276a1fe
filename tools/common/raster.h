#pragma once

// The artwork tools' drawing kit: shapes as signed distances (negative inside), filled into an
// RGBA image with 4 × 4 samples a pixel and composited "over" in straight alpha. A canvas starts
// fully transparent, so whatever no shape covers lets the picture behind show through.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/image/png_image.h"

namespace brindlepot::tools {

struct Colour {
  double r = 0, g = 0, b = 0, a = 1;
};

inline double rounded_box(double x, double y, double cx, double cy, double hx, double hy, double r) {
  const double qx = std::abs(x - cx) - hx + r;
  const double qy = std::abs(y - cy) - hy + r;
  return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
}

inline double disc(double x, double y, double cx, double cy, double r) { return std::hypot(x - cx, y - cy) - r; }

inline double ellipse(double x, double y, double cx, double cy, double rx, double ry) {
  // Not an exact distance, but its sign and its scale near the edge are right.
  const double k = std::hypot((x - cx) / rx, (y - cy) / ry);
  return (k - 1) * std::min(rx, ry);
}

// A stroke of half width w along the segment from a to b.
inline double capsule(double x, double y, double ax, double ay, double bx, double by, double w) {
  const double px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  const double t = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0, 1.0);
  return std::hypot(px - dx * t, py - dy * t) - w;
}

inline double triangle(double x, double y, double ax, double ay, double bx, double by, double cx, double cy) {
  auto edge = [&](double x0, double y0, double x1, double y1) {
    const double ex = x1 - x0, ey = y1 - y0;
    return ((x - x0) * ey - (y - y0) * ex) / std::hypot(ex, ey);
  };
  const double orientation = (bx - ax) * (cy - ay) - (by - ay) * (cx - ax) > 0 ? 1 : -1;
  return orientation * std::max({edge(ax, ay, bx, by), edge(bx, by, cx, cy), edge(cx, cy, ax, ay)});
}

class Canvas {
 public:
  Canvas(std::uint32_t width, std::uint32_t height)
      : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, kClear) {}

  // Fills where distance(x, y) <= 0 (x, y in pixels, pixel centres at .5).
  template <class Distance>
  void fill(Distance distance, Colour colour) {
    constexpr int kSamples = 4;
    for (std::uint32_t py = 0; py < height_; ++py) {
      for (std::uint32_t px = 0; px < width_; ++px) {
        // Only pixels near the edge are sampled; the distances are exact or close enough there.
        const double centre = distance(px + 0.5, py + 0.5);
        if (centre > 1.5) continue;
        int inside = centre < -1.5 ? kSamples * kSamples : 0;
        for (int sy = 0; sy < kSamples && centre >= -1.5; ++sy) {
          for (int sx = 0; sx < kSamples; ++sx) {
            if (distance(px + (sx + 0.5) / kSamples, py + (sy + 0.5) / kSamples) <= 0) ++inside;
          }
        }
        if (inside == 0) continue;
        Colour top = colour;
        top.a *= static_cast<double>(inside) / (kSamples * kSamples);
        Colour& below = pixels_[static_cast<std::size_t>(py) * width_ + px];
        const double a = top.a + below.a * (1 - top.a);
        auto mix = [&](double t, double b) { return a > 0 ? (t * top.a + b * below.a * (1 - top.a)) / a : 0; };
        below = {mix(top.r, below.r), mix(top.g, below.g), mix(top.b, below.b), a};
      }
    }
  }

  platform::RgbaImage image() const {
    platform::RgbaImage out{width_, height_, std::vector<std::uint8_t>(pixels_.size() * 4)};
    auto byte = [](double v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); };
    for (std::size_t i = 0; i < pixels_.size(); ++i) {
      const Colour& c = pixels_[i];
      if (c.a <= 0) continue;
      out.pixels[i * 4] = byte(c.r);
      out.pixels[i * 4 + 1] = byte(c.g);
      out.pixels[i * 4 + 2] = byte(c.b);
      out.pixels[i * 4 + 3] = byte(c.a * 255);
    }
    return out;
  }

 private:
  static constexpr Colour kClear{0, 0, 0, 0};

  std::uint32_t width_;
  std::uint32_t height_;
  std::vector<Colour> pixels_{};
};

}  // namespace brindlepot::tools
