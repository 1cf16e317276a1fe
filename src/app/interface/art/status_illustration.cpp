/*
 * Turns a sharing state and the interface clock into painted shapes, keeping nothing between
 * frames. For every state but SharingOn, illustration_shapes describes the picture in unit
 * coordinates and paint_illustration scales it to the allocated square and premultiplies the
 * colours; SharingOn goes through illustration_glows and paint_glow instead. status_illustration
 * picks the path, paints within the square and asks for the next frame. The hero emblem has its
 * own path, where strength and mix come from the caller, not the clock. List order is paint order
 * throughout, so later shapes lie on top.
 */
#include "app/interface/art/status_illustration.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "app/interface/kit/ui.h"

namespace brindlepot::app {
namespace {

constexpr Rgb kTealGreen{84, 231, 181};
constexpr Rgb kSkyBlue{46, 204, 246};
constexpr Rgb kAmber{246, 196, 59};
constexpr Rgb kRed{245, 101, 101};
constexpr Rgb kSlateGrey{159, 174, 195};
constexpr Rgb kDeepBlue{3, 18, 60};
constexpr Rgb kPaleMint{220, 255, 242};

// Keeps the sign of x: 1.75 gives 0.75, but -0.25 stays -0.25. The animations need a t of zero or
// more for their phase to run from 0 to just under 1.
float frac(float x) { return x - std::trunc(x); }

IllustrationShape filled(Rgb colour, float cx, float cy, float radius, float opacity) {
  return {ShapeKind::FilledCircle, colour, {cx, cy, radius, opacity}};
}
IllustrationShape outlined(Rgb colour, float cx, float cy, float radius, float width, float opacity) {
  return {ShapeKind::OutlinedCircle, colour, {cx, cy, radius, width, opacity}};
}

std::uint8_t alpha_of(float opacity) { return static_cast<std::uint8_t>(std::lround(std::clamp(opacity, 0.0f, 1.0f) * 255.0f)); }

}  // namespace

std::vector<IllustrationShape> illustration_shapes(IllustrationKind kind, float t) {
  switch (kind) {
    case IllustrationKind::SharingOn:
      return {};
    case IllustrationKind::Off:
      return {outlined(kSlateGrey, 0.5f, 0.5f, 0.28f, 0.07f, 0.45f), filled(kDeepBlue, 0.5f, 0.5f, 0.1f, 0.6f)};
    case IllustrationKind::Starting: {
      std::vector<IllustrationShape> shapes{filled(kAmber, 0.5f, 0.5f, 0.11f, 0.95f)};
      // Two rings half a cycle apart, each growing and fading over 1.25 s. At t = 0 they have p =
      // 0 (radius 0.13, opacity 0.65) and p = 0.5 (radius 0.28, opacity 0.325). Opacity reaches
      // zero as p nears 1, which hides the jump back to the small radius.
      for (const float p : {frac(0.8f * t), frac(0.8f * t + 0.5f)}) {
        shapes.push_back(outlined(kAmber, 0.5f, 0.5f, 0.3f * p + 0.13f, 0.05f, (1 - p) * 0.65f));
      }
      return shapes;
    }
    case IllustrationKind::NeedsAttention: {
      // A pulse that jumps to 1 every 0.625 s and dies away with the cube: halfway through it is
      // 0.125, so the halo's radius has already shrunk from 0.36 to 0.22.
      const float c = std::pow(1 - frac(1.6f * t), 3.0f);
      return {filled(kRed, 0.5f, 0.5f, 0.16f * c + 0.2f, 0.45f * c + 0.2f), filled(kRed, 0.5f, 0.5f, 0.17f, 0.95f),
              outlined(kRed, 0.5f, 0.5f, 0.34f, 0.045f, 0.35f * c + 0.25f)};
    }
    case IllustrationKind::Connected: {
      // Swings between 0.3 and 0.65. The line is listed first so that the discs cover its ends.
      const float q = (std::sin(2 * t) * 0.5f + 0.5f) * 0.35f + 0.3f;
      return {{ShapeKind::Line, kTealGreen, {0.26f, 0.5f, 0.74f, 0.5f, 0.075f, q}},
              filled(kTealGreen, 0.26f, 0.5f, 0.21f, 0.22f),
              filled(kTealGreen, 0.26f, 0.5f, 0.135f, 0.95f),
              filled(kSkyBlue, 0.74f, 0.5f, 0.21f, 0.22f),
              filled(kSkyBlue, 0.74f, 0.5f, 0.135f, 0.95f)};
    }
    case IllustrationKind::WaitingForPermissions:
      // The arc spans 0.3 of a turn and circles at 0.35 turns a second over a faint full ring.
      // Dropping whole turns with frac does not move it.
      return {outlined(kAmber, 0.5f, 0.5f, 0.3f, 0.055f, 0.18f),
              {ShapeKind::Arc, kAmber, {0.5f, 0.5f, 0.3f, 0.075f, frac(0.35f * t), 0.3f, 0.9f}}};
    case IllustrationKind::Looking: {
      std::vector<IllustrationShape> shapes;
      for (const float a : {1.5f * t, 1.5f * t + std::numbers::pi_v<float>}) {
        const float x = 0.5f + 0.235f * std::cos(a);
        const float y = 0.5f + 0.235f * std::sin(a);
        // Brightness runs from 0.72 to 1 and peaks where y is largest: at a = π/2, y is 0.735 and
        // the inner disc has its full 0.95 opacity.
        const float b = (std::sin(a) * 0.5f + 0.5f) * 0.28f + 0.72f;
        shapes.push_back(filled(kAmber, x, y, 0.2f, 0.2f * b));
        shapes.push_back(filled(kAmber, x, y, 0.115f, 0.95f * b));
      }
      return shapes;
    }
  }
  // Each named kind returns above, so this serves only a value outside the enumeration.
  return {};
}

std::vector<Glow> illustration_glows(Rect square, float t) {
  const float size = std::min(square.width(), square.height());
  // The bob is at most 0.055 of the size. With the largest radius of 0.44 that makes 0.495, just
  // inside the half side of 0.5.
  const Point centre{(square.min.x + square.max.x) / 2, (square.min.y + square.max.y) / 2 + std::sin(0.9f * t) * size * 0.055f};
  const float p = (std::sin(1.3f * t) * 0.5f + 0.5f) * 0.1f;
  // Ordered from largest to smallest, so that the pale core is painted last and stays visible.
  return {{centre, 0.44f * size, kSkyBlue, 0.3f + p},
          {centre, 0.34f * size, kTealGreen, 0.6f + p},
          {centre, 0.21f * size, kTealGreen, 1.0f},
          {centre, 0.075f * size, kPaleMint, 0.85f}};
}

std::vector<Shape> paint_illustration(std::span<const IllustrationShape> shapes, Rect square) {
  const float w = square.width();
  const float h = square.height();
  const float s = std::min(w, h);
  const auto at = [&](float u, float v) { return Point{square.min.x + u * w, square.min.y + v * h}; };
  std::vector<Shape> out;
  for (const IllustrationShape& shape : shapes) {
    const auto& v = shape.values;
    const auto colour_at = [&shape](float opacity) { return premultiplied(shape.colour, alpha_of(opacity)); };
    switch (shape.kind) {
      case ShapeKind::FilledCircle:
        out.emplace_back(FilledCircle{at(v[0], v[1]), v[2] * s, colour_at(v[3])});
        break;
      case ShapeKind::OutlinedCircle: {
        const PremultipliedRgba colour = colour_at(v[4]);
        // The test uses the rounded alpha, so a ring faded below half a step of 255 is dropped
        // too. Filled circles have no such test and are always added.
        if (v[3] > 0 && colour.a != 0) out.emplace_back(CircleOutline{at(v[0], v[1]), v[2] * s, v[3] * s, colour});
        break;
      }
      case ShapeKind::Line: {
        const PremultipliedRgba colour = colour_at(v[5]);
        if (v[4] > 0 && colour.a != 0) out.emplace_back(Polyline{{at(v[0], v[1]), at(v[2], v[3])}, v[4] * s, colour});
        break;
      }
      case ShapeKind::Arc: {
        const PremultipliedRgba colour = colour_at(v[6]);
        if (v[3] <= 0 || colour.a == 0) break;
        Polyline arc{{}, v[3] * s, colour};
        for (int i = 0; i < kArcPoints; ++i) {
          // Dividing by kArcPoints - 1 puts the last point exactly on the end of the sweep. With
          // start 0.25 and sweep 0.3, point 0 lies at 0.25 turns and point 24 at 0.55.
          const float angle = (static_cast<float>(i) / (kArcPoints - 1) * v[5] + v[4]) * 2 * std::numbers::pi_v<float>;
          arc.points.push_back({square.min.x + w * (v[0] + v[2] * std::cos(angle)), square.min.y + h * (v[1] + v[2] * std::sin(angle))});
        }
        out.emplace_back(std::move(arc));
        break;
      }
    }
  }
  return out;
}

void status_illustration(Ui& ui, IllustrationKind kind, float side) {
  const Rect square = ui.allocate("status-illustration", {side, side});
  const auto t = static_cast<float>(ui.time());
  std::vector<Shape> shapes;
  if (kind == IllustrationKind::SharingOn) {
    for (const Glow& glow : illustration_glows(square, t)) shapes.emplace_back(paint_glow(glow));
  } else {
    shapes = paint_illustration(illustration_shapes(kind, t), square);
  }
  ui.paint_within(square, shapes);
  // Off is the one drawing that ignores t, so it needs no further frames.
  if (kind != IllustrationKind::Off) ui.request_repaint_after(kIllustrationRepaintS);
}

HeroEmblemPaint hero_emblem_paint(Rect square, const EmblemTextures& textures, float strength, float mix) {
  const float size = std::min(square.width(), square.height());
  const Point centre{(square.min.x + square.max.x) / 2, (square.min.y + square.max.y) / 2};
  // Zero up to a strength of 0.22 and 1 from a strength of 1, so a weak emblem keeps its glows at
  // the base opacity of 0.425 whatever the mix.
  const float k = std::clamp((strength - 0.22f) / 0.78f, 0.0f, 1.0f);
  HeroEmblemPaint paint;
  paint.glows = {Glow{{centre.x - 0.12f * size, centre.y}, 0.95f * size, kTealGreen, (0.3f * mix * k + 0.85f) * 0.5f},
                 Glow{{centre.x + 0.12f * size, centre.y}, 0.95f * size, kSkyBlue, (0.3f * (1 - mix) * k + 0.85f) * 0.5f}};
  paint.quads.push_back({square, textures.icon, {255, 255, 255, 255}});
  const float weights[2] = {1 - mix, mix};
  for (int i = 0; i < 2; ++i) {
    // Mix has to lie in 0 to 1 for the two weights to share the strength. Strength 1 and mix 0.25
    // give 157 and 52, the fractions being cut off. The same value in all four channels fades
    // colour and alpha together.
    const auto g = static_cast<std::uint8_t>(std::clamp(weights[i] * strength * 210.0f, 0.0f, 255.0f));
    if (g != 0) paint.quads.push_back({square, textures.neon[static_cast<std::size_t>(i)], {g, g, g, g}});
  }
  return paint;
}

void hero_emblem(Ui& ui, const EmblemTextures& textures, float side, float strength, float mix) {
  const Rect square = ui.allocate("hero-emblem", {side, side});
  const HeroEmblemPaint paint = hero_emblem_paint(square, textures, strength, mix);
  std::vector<Shape> shapes;
  for (const Glow& glow : paint.glows) shapes.emplace_back(paint_glow(glow));
  for (const TexturedQuad& quad : paint.quads) shapes.emplace_back(quad);
  // The glows reach past the square and are cut at its edge.
  ui.paint_within(square, shapes);
}

}  // namespace brindlepot::app
