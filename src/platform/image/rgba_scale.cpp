#include "platform/image/rgba_scale.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace brindlepot::platform {
namespace {

struct Tap {
  std::uint32_t from;
  double weight;
};

// For each of `to` cells, the cells of `from` it covers and the share of each; the shares of one
// cell add up to 1.
std::vector<std::vector<Tap>> area_taps(std::uint32_t from, std::uint32_t to) {
  std::vector<std::vector<Tap>> taps(to);
  const double step = static_cast<double>(from) / to;
  for (std::uint32_t out = 0; out < to; ++out) {
    const double begin = out * step;
    const double end = (out + 1) * step;
    for (auto in = static_cast<std::uint32_t>(begin); in < from && in < end; ++in) {
      const double covered = std::min<double>(end, in + 1) - std::max<double>(begin, in);
      if (covered > 0) taps[out].push_back({in, covered / step});
    }
  }
  return taps;
}

}  // namespace

RgbaImage scale_rgba_by_area(const RgbaImage& source, std::uint32_t width, std::uint32_t height) {
  if (width == source.width && height == source.height) return source;
  RgbaImage out{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  if (width == 0 || height == 0 || source.width == 0 || source.height == 0) return out;

  // Alpha-weighted (premultiplied) channels, scaled along rows first, then along columns.
  std::vector<double> weighted(static_cast<std::size_t>(source.width) * source.height * 4);
  for (std::size_t i = 0; i < weighted.size(); i += 4) {
    const double alpha = source.pixels[i + 3] / 255.0;
    for (std::size_t c = 0; c < 3; ++c) weighted[i + c] = source.pixels[i + c] * alpha;
    weighted[i + 3] = alpha;
  }
  const auto columns = area_taps(source.width, width);
  std::vector<double> rows_scaled(static_cast<std::size_t>(width) * source.height * 4);
  for (std::uint32_t y = 0; y < source.height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      double* cell = &rows_scaled[(static_cast<std::size_t>(y) * width + x) * 4];
      for (const Tap& tap : columns[x]) {
        const double* in = &weighted[(static_cast<std::size_t>(y) * source.width + tap.from) * 4];
        for (std::size_t c = 0; c < 4; ++c) cell[c] += in[c] * tap.weight;
      }
    }
  }
  const auto lines = area_taps(source.height, height);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      double sum[4] = {};
      for (const Tap& tap : lines[y]) {
        const double* in = &rows_scaled[(static_cast<std::size_t>(tap.from) * width + x) * 4];
        for (std::size_t c = 0; c < 4; ++c) sum[c] += in[c] * tap.weight;
      }
      const auto alpha = static_cast<std::uint8_t>(std::lround(std::clamp(sum[3] * 255.0, 0.0, 255.0)));
      if (alpha == 0) continue;
      std::uint8_t* pixel = &out.pixels[(static_cast<std::size_t>(y) * width + x) * 4];
      for (std::size_t c = 0; c < 3; ++c) {
        pixel[c] = static_cast<std::uint8_t>(std::lround(std::clamp(sum[c] / sum[3], 0.0, 255.0)));
      }
      pixel[3] = alpha;
    }
  }
  return out;
}

}  // namespace brindlepot::platform
