#include "platform/text/coverage_buffer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace brindlepot::platform {

CoverageBuffer::CoverageBuffer(std::uint32_t width, std::uint32_t height)
    : width_(width), height_(height), values_(static_cast<std::size_t>(width) * height, 0.0F) {}

void CoverageBuffer::clear() {
  for (std::uint32_t row = row_begin_; row < row_end_; ++row) {
    std::fill_n(values_.begin() + static_cast<std::ptrdiff_t>(index(column_begin_, row)), column_end_ - column_begin_,
                0.0F);
  }
  row_begin_ = row_end_ = column_begin_ = column_end_ = 0;
}

void CoverageBuffer::add_glyph(const PositionedGlyph& glyph, float origin_x, float origin_y, CoverageRule rule) {
  if (glyph.font == nullptr) return;
  const float x = origin_x + glyph.x;
  const float y = origin_y + glyph.y;
  // A glyph reaches a few ems from its origin at most; one placed further away than that (the
  // overflow of a very long preview word) cannot touch the buffer and is not rasterised.
  const float reach = 4.0F * glyph.pixel_scale;
  if (!(x > -reach && x < static_cast<float>(width_) + reach && y > -reach &&
        y < static_cast<float>(height_) + reach)) {
    return;
  }
  const auto coverage = glyph.font->rasterise(glyph.glyph_id, glyph.pixel_scale, x, y);
  if (!coverage) return;
  const auto clip = [](std::int64_t value, std::uint32_t size) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(value, 0, size));
  };
  const std::uint32_t top = clip(coverage->top, height_);
  const std::uint32_t bottom = clip(static_cast<std::int64_t>(coverage->top) + coverage->height, height_);
  const std::uint32_t left = clip(coverage->left, width_);
  const std::uint32_t right = clip(static_cast<std::int64_t>(coverage->left) + coverage->width, width_);
  if (top >= bottom || left >= right) return;
  if (row_begin_ == row_end_) {
    row_begin_ = top;
    row_end_ = bottom;
    column_begin_ = left;
    column_end_ = right;
  } else {
    row_begin_ = std::min(row_begin_, top);
    row_end_ = std::max(row_end_, bottom);
    column_begin_ = std::min(column_begin_, left);
    column_end_ = std::max(column_end_, right);
  }
  for (std::uint32_t row = 0; row < coverage->height; ++row) {
    const std::int64_t y = static_cast<std::int64_t>(coverage->top) + row;
    if (y < 0 || y >= height_) continue;
    for (std::uint32_t column = 0; column < coverage->width; ++column) {
      const std::int64_t x = static_cast<std::int64_t>(coverage->left) + column;
      if (x < 0 || x >= width_) continue;
      const float c = std::abs(coverage->values[static_cast<std::size_t>(row) * coverage->width + column]);
      float& value = values_[index(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y))];
      value = rule == CoverageRule::Maximum ? std::max(value, std::min(c, 1.0F)) : std::clamp(value + c, 0.0F, 1.0F);
    }
  }
}

}  // namespace brindlepot::platform
