#pragma once

// Pixel-art pictures drawn from character grids, one filled rectangle per run of equal
// characters in a row.
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "app/interface/art/pixel_sprite_grids.h"
#include "app/interface/kit/paint.h"

namespace brindlepot::app {

class Ui;

// The palette's colour of a character; nothing for '.' and every character not in it.
std::optional<Rgb> sprite_palette_colour(char c);

// The rectangles of any character grid, painted as the sprites are.
std::vector<FilledRect> paint_pixel_rows(float x, float y, std::span<const std::string_view> rows, float p, float opacity);

// The sprite's rectangles with its top-left corner at (x, y), each pixel p points square, the
// colour and alpha scaled by `opacity` (0–1).
std::vector<FilledRect> paint_pixel_sprite(float x, float y, PixelSprite sprite, float p, float opacity);

// Claims (width·p) × (height·p) points, paints the sprite there at full opacity and records it.
void pixel_sprite(Ui& ui, PixelSprite sprite, float p);

}  // namespace brindlepot::app
