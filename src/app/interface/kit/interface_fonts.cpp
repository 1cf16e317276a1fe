#include "app/interface/kit/interface_fonts.h"

#include <imgui.h>

#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

#include "brindlepot_interface_assets.h"

namespace brindlepot::app {
namespace {

// Basic Latin, Latin-1, Latin Extended-A, Greek, Cyrillic, General Punctuation (’ “ ” — … •),
// arrows, and ≈.
constexpr ImWchar kTextRanges[] = {0x0020, 0x00FF, 0x0100, 0x017F, 0x0370, 0x03FF, 0x0400, 0x04FF,
                                   0x2000, 0x206F, 0x2190, 0x21FF, 0x2248, 0x2248, 0};

// Each code point as a range of one, 0-terminated.
constexpr auto kIconRanges = [] {
  std::array<ImWchar, kInterfaceIconCodePoints.size() * 2 + 1> ranges{};
  for (std::size_t i = 0; i < kInterfaceIconCodePoints.size(); ++i) {
    ranges[i * 2] = ranges[i * 2 + 1] = static_cast<ImWchar>(kInterfaceIconCodePoints[i]);
  }
  return ranges;
}();

std::span<const std::uint8_t> embedded_font(std::string_view name) {
  const auto bytes = assets::find_asset(name);
  if (!bytes) {
    std::fprintf(stderr, "the bundled font %.*s is missing\n", static_cast<int>(name.size()), name.data());
    std::abort();
  }
  return *bytes;
}

ImFont* add_font(ImFontAtlas& atlas, std::span<const std::uint8_t> text_font, std::span<const std::uint8_t> icon_font,
                 float pixels) {
  ImFontConfig text;
  text.FontDataOwnedByAtlas = false;  // the bytes live in the program image
  text.OversampleH = 2;
  ImFont* font = atlas.AddFontFromMemoryTTF(const_cast<std::uint8_t*>(text_font.data()),
                                            static_cast<int>(text_font.size()), pixels, &text, kTextRanges);
  ImFontConfig icons;
  icons.FontDataOwnedByAtlas = false;
  icons.MergeMode = true;
  icons.PixelSnapH = true;
  atlas.AddFontFromMemoryTTF(const_cast<std::uint8_t*>(icon_font.data()), static_cast<int>(icon_font.size()), pixels,
                             &icons, kIconRanges.data());
  return font;
}

}  // namespace

InterfaceFonts InterfaceFonts::bake(ImFontAtlas& atlas, float content_scale) {
  const auto sans = embedded_font("DejaVuSans.ttf");
  const auto sans_bold = embedded_font("DejaVuSans-Bold.ttf");
  const auto mono = embedded_font("DejaVuSansMono.ttf");
  const auto mono_bold = embedded_font("DejaVuSansMono-Bold.ttf");
  const auto icons = embedded_font("phosphor.ttf");
  InterfaceFonts fonts;
  // The default font goes first: the toolkit uses the atlas's first font unless told otherwise.
  fonts.default_ = add_font(atlas, sans, icons, kDefaultFontSize * content_scale);
  fonts.fonts_.push_back({FontFamily::Proportional, kDefaultFontSize, false, fonts.default_});
  const auto bake_sizes = [&](FontFamily family, bool strong, std::span<const float> sizes,
                              std::span<const std::uint8_t> face) {
    for (const float size : sizes) {
      if (family == FontFamily::Proportional && !strong && size == kDefaultFontSize) continue;
      fonts.fonts_.push_back({family, size, strong, add_font(atlas, face, icons, size * content_scale)});
    }
  };
  bake_sizes(FontFamily::Proportional, false, kProportionalFontSizes, sans);
  bake_sizes(FontFamily::Monospace, false, kMonospaceFontSizes, mono);
  bake_sizes(FontFamily::Proportional, true, kStrongProportionalFontSizes, sans_bold);
  bake_sizes(FontFamily::Monospace, true, kStrongMonospaceFontSizes, mono_bold);
  atlas.Build();
  return fonts;
}

ImFont* InterfaceFonts::font(FontFamily family, float size, bool strong) const {
  ImFont* regular = default_;
  for (const Baked& baked : fonts_) {
    if (baked.family != family || baked.size != size) continue;
    if (baked.strong == strong) return baked.font;
    if (!baked.strong) regular = baked.font;
  }
  return regular;
}

}  // namespace brindlepot::app
