#pragma once

// The two pieces of lettering (the wordmark and "ON") as tintable coverage textures.
#include <cstdint>
#include <expected>
#include <span>
#include <string_view>

#include "app/interface/kit/paint.h"
#include "app/interface/kit/texture_store.h"
#include "platform/image/png_image.h"

namespace brindlepot::app {

class Ui;

inline constexpr std::string_view kWordmarkTextureName = "velnor-wordmark";
inline constexpr std::string_view kOnLetteringTextureName = "velnor-on-lettering";

enum class LetteringKind : std::uint8_t { Wordmark, On };

// "Velnor" or "ON": what a screen reader says for the lettering.
std::string_view lettering_text(LetteringKind kind);

struct BrandLettering {
  TextureHandle wordmark;
  TextureHandle on;
};

// The image cropped to its non-transparent pixels plus a one-pixel transparent border, each
// pixel white premultiplied by its alpha (a, a, a, a); an image with no such pixel gives one
// transparent pixel.
platform::RgbaImage lettering_mask(const platform::RgbaImage& image);

// Decodes and uploads a lettering image (linear filtering, mipmaps). The images are part of the
// program, so one that does not decode ends it with "bundled lettering PNG: " and the reason.
TextureHandle load_lettering_texture(TextureStore& textures, std::string_view name, std::span<const std::uint8_t> png);

// `height` points high and as wide as the texture's aspect ratio asks.
Point lettering_size(TextureHandle texture, float height);

// Shows the lettering `height` points high, tinted, recorded with its accessibility text.
void lettering_image(Ui& ui, const BrandLettering& lettering, LetteringKind kind, float height, PremultipliedRgba tint);

}  // namespace brindlepot::app
