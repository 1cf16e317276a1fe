/*
 * Paints character grids as filled rectangles. pixel_sprite claims space from the interface,
 * paint_pixel_sprite fetches the picture's rows, and paint_pixel_rows turns them into rectangles
 * using the palette. Merging equal neighbours into one rectangle keeps the list short.
 */
#include "app/interface/art/pixel_sprite.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "app/interface/kit/ui.h"

namespace brindlepot::app {
namespace {

constexpr std::pair<char, Rgb> kPalette[] = {
    {'B', {169, 236, 252}}, {'C', {50, 206, 247}},  {'F', {48, 58, 73}},    {'G', {75, 86, 104}},
    {'H', {122, 136, 156}}, {'J', {52, 62, 77}},    {'K', {93, 105, 124}},  {'L', {141, 154, 173}},
    {'M', {42, 52, 66}},    {'O', {70, 80, 95}},    {'Q', {183, 192, 202}}, {'U', {42, 106, 156}},
    {'V', {69, 84, 122}},   {'Y', {143, 163, 192}}, {'Z', {107, 118, 132}}, {'a', {163, 172, 183}},
    {'c', {80, 210, 190}},  {'e', {127, 240, 222}}, {'f', {70, 80, 95}},    {'g', {231, 238, 242}},
    {'h', {138, 148, 160}}, {'i', {196, 203, 211}}, {'j', {217, 222, 227}}, {'k', {27, 34, 48}},
    {'l', {127, 233, 217}}, {'m', {58, 71, 89}},    {'n', {224, 127, 134}}, {'p', {232, 167, 167}},
    {'q', {142, 153, 166}}, {'t', {14, 34, 51}},    {'u', {29, 79, 120}},   {'v', {52, 65, 94}},
    {'w', {241, 236, 221}}, {'x', {10, 12, 16}},    {'y', {201, 214, 222}}, {'z', {42, 49, 60}},
};

// Rounds halves up and clamps before the cast: 169 at opacity 0.5 is 84.5 and becomes 85.
std::uint8_t scaled(double value) { return static_cast<std::uint8_t>(std::clamp(std::floor(value + 0.5), 0.0, 255.0)); }

}  // namespace

// Case matters: 'K' and 'k' are different colours.
std::optional<Rgb> sprite_palette_colour(char c) {
  for (const auto& [key, colour] : kPalette) {
    if (key == c) return colour;
  }
  return std::nullopt;
}

std::vector<FilledRect> paint_pixel_sprite(float x, float y, PixelSprite sprite, float p, float opacity) {
  return paint_pixel_rows(x, y, pixel_sprite_rows(sprite), p, opacity);
}

std::vector<FilledRect> paint_pixel_rows(float x, float y, std::span<const std::string_view> rows, float p, float opacity) {
  std::vector<FilledRect> out;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const std::string_view row = rows[r];
    for (std::size_t c0 = 0; c0 < row.size();) {
      // c1 ends one past the run. In the row "..kk." with x = 10 and p = 2, the run from 2 to 4
      // covers 14 to 18.
      std::size_t c1 = c0 + 1;
      while (c1 < row.size() && row[c1] == row[c0]) ++c1;
      if (const auto colour = sprite_palette_colour(row[c0])) {
        const float top = y + static_cast<float>(r) * p;
        // Colour and alpha are both scaled by the opacity, which gives a premultiplied colour.
        out.push_back({{{x + static_cast<float>(c0) * p, top}, {x + static_cast<float>(c1) * p, top + p}},
                       {scaled(colour->r * opacity), scaled(colour->g * opacity), scaled(colour->b * opacity),
                        scaled(opacity * 255.0)}});
      }
      // Runs without a colour are stepped over too, so gaps keep their width.
      c0 = c1;
    }
  }
  return out;
}

void pixel_sprite(Ui& ui, PixelSprite sprite, float p) {
  const auto rows = pixel_sprite_rows(sprite);
  // The first row alone sets the claimed width, so a longer row further down would paint outside
  // the area.
  const float width = rows.empty() ? 0 : static_cast<float>(rows.front().size()) * p;
  const Rect area = ui.allocate(pixel_sprite_name(sprite), {width, static_cast<float>(rows.size()) * p});
  ui.paint(paint_pixel_sprite(area.min.x, area.min.y, sprite, p, 1.0f));
}

}  // namespace brindlepot::app
