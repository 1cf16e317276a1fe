#pragma once

#include <cstdint>
#include <vector>

#include "platform/text/shaping.h"

namespace brindlepot::platform {

// How a glyph's coverage joins what a buffer already holds.
enum class CoverageRule : std::uint8_t {
  // The larger value wins: overlapping glyphs and bold passes never add up (titles, bodies).
  Maximum,
  // Values add up to at most 1: a combining mark over its base darkens the overlap (preview).
  Sum,
};

// One coverage value 0..1 per pixel of a HUD canvas, all 0 at start.
class CoverageBuffer {
 public:
  CoverageBuffer(std::uint32_t width, std::uint32_t height);

  std::uint32_t width() const { return width_; }
  std::uint32_t height() const { return height_; }
  float at(std::uint32_t column, std::uint32_t row) const { return values_[index(column, row)]; }
  // The rows [row_begin, row_end) and columns [column_begin, column_end) that any glyph touched;
  // empty (begin == end) while none did. Everything outside is 0.
  std::uint32_t row_begin() const { return row_begin_; }
  std::uint32_t row_end() const { return row_end_; }
  std::uint32_t column_begin() const { return column_begin_; }
  std::uint32_t column_end() const { return column_end_; }

  // Rasterises the glyph with its line's origin at (origin_x, origin_y) pixels and merges its
  // coverage by `rule`; pixels outside the buffer are skipped.
  void add_glyph(const PositionedGlyph& glyph, float origin_x, float origin_y, CoverageRule rule);

  // Back to all 0, touching only what glyphs touched: one buffer serves every text layer of a
  // frame without zeroing a whole canvas per layer.
  void clear();

 private:
  std::size_t index(std::uint32_t column, std::uint32_t row) const {
    return static_cast<std::size_t>(row) * width_ + column;
  }

  std::uint32_t width_;
  std::uint32_t height_;
  std::vector<float> values_;
  std::uint32_t row_begin_ = 0;
  std::uint32_t row_end_ = 0;
  std::uint32_t column_begin_ = 0;
  std::uint32_t column_end_ = 0;
};

}  // namespace brindlepot::platform
