#include "platform/overlays/dictation_hud_renderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "platform/overlays/hud_canvas.h"
#include "platform/overlays/hud_text.h"
#include "platform/text/preview_wrap.h"

namespace brindlepot::platform {
namespace {

constexpr HudColour kPanel{15, 27, 39};
constexpr HudColour kOutline{56, 72, 84};
constexpr HudColour kAccent{255, 128, 32};
constexpr HudColour kErrorBadge{255, 192, 94};
constexpr HudColour kLight{236, 242, 246};
constexpr HudColour kBodyText{158, 178, 190};
constexpr HudColour kIdle{52, 70, 84};

constexpr HudPoint kBadgeCentre{31.0F, 29.0F};
constexpr float kBadgeRadius = 18.0F;
// Bounds of the microphone symbol: the holder's ring reaches 8.9 round (31, 28.5), the base 40.4.
constexpr HudPoint kMicrophoneLow{22.0F, 17.0F};
constexpr HudPoint kMicrophoneHigh{40.0F, 41.0F};
constexpr float kTitleBaseline = 25.0F;
constexpr float kTitleSize = 15.0F;
constexpr float kBodyBaseline = 42.0F;
constexpr float kBodySize = 11.5F;
constexpr float kStatusY = 29.0F;
constexpr float kPreviewMargin = 22.0F;
constexpr std::array<float, 5> kBarFactors{0.45F, 0.75F, 1.0F, 0.75F, 0.45F};

// The microphone: head, the holder's lower half-ring, stem and base, as one shape.
float microphone_distance(HudPoint p) {
  const float head = capsule_distance(p, {31.0F, 22.0F}, {31.0F, 29.5F}, 4.3F);
  const float ring = std::abs(disc_distance(p, {31.0F, 28.5F}, 8.0F)) - 0.9F;
  const float holder = std::max(ring, 28.5F - p.y);
  const float stem = capsule_distance(p, {31.0F, 36.5F}, {31.0F, 39.5F}, 0.9F);
  const float base = capsule_distance(p, {27.4F, 39.5F}, {34.6F, 39.5F}, 0.9F);
  return std::min({head, holder, stem, base});
}

void paint_box(HudCanvas& canvas, HudColour colour, HudPoint centre, HudPoint half, float radius, float alpha = 1.0F) {
  const float u = canvas.unit();
  canvas.paint(colour, {centre.x - half.x, centre.y - half.y}, {centre.x + half.x, centre.y + half.y},
               [&](HudPoint p) { return fill_coverage(rounded_box_distance(p, centre, half, radius), u) * alpha; });
}

void paint_disc(HudCanvas& canvas, HudColour colour, HudPoint centre, float radius) {
  const float u = canvas.unit();
  canvas.paint(colour, {centre.x - radius, centre.y - radius}, {centre.x + radius, centre.y + radius},
               [&](HudPoint p) { return fill_coverage(disc_distance(p, centre, radius), u); });
}

void paint_status(HudCanvas& canvas, HudTone tone, float width) {
  if (tone.kind() == HudTone::Kind::Writing) {
    const std::uint32_t lit = tone.step() % 3;
    for (std::uint32_t i = 0; i < 3; ++i) {
      paint_disc(canvas, i == lit ? kAccent : kIdle, {width - 56.0F + 12.0F * static_cast<float>(i), kStatusY}, 3.2F);
    }
  } else if (tone.kind() == HudTone::Kind::Listening) {
    const float f = static_cast<float>(std::min<std::uint8_t>(tone.level(), 100)) / 100.0F;
    for (std::size_t i = 0; i < kBarFactors.size(); ++i) {
      const HudPoint centre{width - 68.0F + (static_cast<float>(i) + 0.5F) * 9.6F, kStatusY};
      const float h = 24.0F * kBarFactors[i];
      paint_box(canvas, kIdle, centre, {2.2F, h / 2.0F}, std::min(2.2F, h / 2.0F));
      const float g = std::max((h - 3.0F) * f + 3.0F, 3.0F);
      paint_box(canvas, kAccent, centre, {2.2F, g / 2.0F}, std::min(2.2F, g / 2.0F));
    }
  }
}

}  // namespace

DictationHudRenderer::DictationHudRenderer() : fonts_(&HudFonts::process()) {}

DictationHudRenderer::DictationHudRenderer(HudFonts& fonts) : fonts_(&fonts) {}

OverlayFrame DictationHudRenderer::render(std::string_view title, std::string_view body, HudTone tone,
                                          std::string_view preview, float scale) const {
  // An unknown scale draws at 1, like a HUD that cannot tell its display's.
  const float s = std::isnan(scale) ? 1.0F : std::clamp(scale, 0.5F, 4.0F);
  const std::vector<ShapedLine> lines = wrap_preview(*fonts_, preview, s);
  const auto n = static_cast<float>(lines.size());
  const bool has_preview = !lines.empty();
  const float width = has_preview ? 420.0F : 320.0F;
  const float height = has_preview ? 58.0F + 21.0F * n + 10.0F : 58.0F;
  HudCanvas canvas(hud_pixel_extent(width, s), hud_pixel_extent(height, s), s);
  const float u = canvas.unit();
  const bool error = tone.kind() == HudTone::Kind::Error;

  const HudPoint panel_centre{width / 2.0F, height / 2.0F};
  const HudPoint panel_half{(width - 1.0F) / 2.0F, (height - 1.0F) / 2.0F};
  const float panel_radius = std::min({has_preview ? 21.5F : 28.5F, panel_half.x, panel_half.y});
  // The panel and its outline, one layer over the other, from one distance per pixel. A pixel at
  // least one device pixel inside the edge gets the full panel and no outline, the same for all on
  // this fresh canvas: each row's run of them, found from both ends, is copied, not computed.
  const auto inside = [&](std::uint32_t column, std::uint32_t row) {
    return rounded_box_distance(canvas.sample_point(column, row), panel_centre, panel_half, panel_radius) <= -u;
  };
  const auto edge_pixel = [&](std::uint32_t column, std::uint32_t row) {
    const float d = rounded_box_distance(canvas.sample_point(column, row), panel_centre, panel_half, panel_radius);
    canvas.blend(column, row, kPanel, fill_coverage(d, u) * 0.95F);
    canvas.blend(column, row, kOutline, outline_coverage(d, u) * 0.9F);
  };
  for (std::uint32_t row = 0; row < canvas.height(); ++row) {
    std::uint32_t begin = 0;
    while (begin < canvas.width() && !inside(begin, row)) edge_pixel(begin++, row);
    std::uint32_t end = canvas.width();
    while (end > begin && !inside(end - 1, row)) edge_pixel(--end, row);
    if (begin < end) {
      edge_pixel(begin, row);
      canvas.copy_pixel(begin, row, begin + 1, end);
    }
  }
  paint_disc(canvas, error ? kErrorBadge : kAccent, kBadgeCentre, kBadgeRadius);
  canvas.paint(error ? kPanel : kLight, kMicrophoneLow, kMicrophoneHigh,
               [&](HudPoint p) { return fill_coverage(microphone_distance(p), u); });

  const float text_limit = error ? width - 22.0F : width - 80.0F;
  CoverageBuffer scratch(canvas.width(), canvas.height());
  draw_hud_text(canvas, scratch, *fonts_, title, kTitleBaseline, kTitleSize, kLight, text_limit, true);
  draw_hud_text(canvas, scratch, *fonts_, body, kBodyBaseline, kBodySize, kBodyText, text_limit, false);
  paint_status(canvas, tone, width);

  if (has_preview) {
    const float half = (width - 2.0F * kPreviewMargin) / 2.0F;
    paint_box(canvas, kIdle, {width / 2.0F, 57.5F}, {half, 0.5F}, std::min(half, 0.5F), 0.8F);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const ShapedLine& line = lines[i];
      const float x = line.right_to_left ? (width - kPreviewMargin) * s - line.width : kPreviewMargin * s;
      const float y = (62.0F + 21.0F * (static_cast<float>(i) + 0.75F)) * s;
      for (const PositionedGlyph& glyph : line.glyphs) scratch.add_glyph(glyph, x, y, CoverageRule::Sum);
      paint_coverage(canvas, scratch, kLight);
      scratch.clear();
    }
  }
  return canvas.to_frame();
}

}  // namespace brindlepot::platform
