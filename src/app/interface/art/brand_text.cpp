/*
 * Turns a lettering PNG into a texture that can be drawn in any tint. load_lettering_texture
 * decodes the image, lettering_mask crops it and keeps its coverage, and the texture store takes
 * the result. At paint time lettering_image picks the handle by kind and scales it to the wanted
 * height.
 */
#include "app/interface/art/brand_text.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/interface/kit/ui.h"

namespace brindlepot::app {

std::string_view lettering_text(LetteringKind kind) { return kind == LetteringKind::Wordmark ? "Velnor" : "ON"; }

platform::RgbaImage lettering_mask(const platform::RgbaImage& image) {
  // The bounds start inside out, so the first visible pixel sets all four of them.
  std::uint32_t x_min = image.width, x_max = 0, y_min = image.height, y_max = 0;
  bool any = false;
  for (std::uint32_t y = 0; y < image.height; ++y) {
    for (std::uint32_t x = 0; x < image.width; ++x) {
      if (image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4 + 3] == 0) continue;
      any = true;
      x_min = std::min(x_min, x);
      x_max = std::max(x_max, x);
      y_min = std::min(y_min, y);
      y_max = std::max(y_max, y);
    }
  }
  // Without this return the inverted bounds would make the unsigned sizes below wrap.
  if (!any) return {1, 1, std::vector<std::uint8_t>(4, 0)};

  // The 3 is one for the inclusive range and two for the border: visible columns 4 to 9 are 6
  // pixels and give a width of 8.
  const std::uint32_t width = x_max - x_min + 3;
  const std::uint32_t height = y_max - y_min + 3;
  // The buffer starts zeroed and the loop writes from row and column 1 on, which leaves the border
  // transparent.
  platform::RgbaImage mask{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  for (std::uint32_t y = y_min; y <= y_max; ++y) {
    for (std::uint32_t x = x_min; x <= x_max; ++x) {
      const std::uint8_t a = image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4 + 3];
      std::uint8_t* out = &mask.pixels[(static_cast<std::size_t>(y - y_min + 1) * width + (x - x_min + 1)) * 4];
      out[0] = out[1] = out[2] = out[3] = a;
    }
  }
  return mask;
}

TextureHandle load_lettering_texture(TextureStore& textures, std::string_view name, std::span<const std::uint8_t> png) {
  const auto image = platform::decode_png_rgba(png);
  if (!image) {
    std::fprintf(stderr, "bundled lettering PNG: %s\n", image.error().message().c_str());
    std::abort();
  }
  return textures.create(name, lettering_mask(*image), {TextureFilter::Linear, true, true});
}

Point lettering_size(TextureHandle texture, float height) {
  // Avoids dividing by zero for a texture without height; otherwise a 200 × 50 texture at height
  // 20 gives a width of 80.
  if (texture.height == 0) return {0, height};
  return {static_cast<float>(texture.width) * height / static_cast<float>(texture.height), height};
}

void lettering_image(Ui& ui, const BrandLettering& lettering, LetteringKind kind, float height, PremultipliedRgba tint) {
  const TextureHandle texture = kind == LetteringKind::Wordmark ? lettering.wordmark : lettering.on;
  ui.image(lettering_text(kind), texture, lettering_size(texture, height), tint);
}

}  // namespace brindlepot::app
