#pragma once

// The small painted pictures of the sharing state and the brand's hero emblem. Every frame
// recomputes them from the kind, the square and the interface clock.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "app/interface/kit/glow.h"
#include "app/interface/kit/paint.h"
#include "app/interface/kit/texture_store.h"

namespace brindlepot::app {

class Ui;

enum class IllustrationKind : std::uint8_t {
  SharingOn = 0,
  Off = 1,
  Starting = 2,
  NeedsAttention = 3,
  Connected = 4,
  WaitingForPermissions = 5,
  Looking = 6,
};

enum class ShapeKind : std::uint8_t { FilledCircle = 0, OutlinedCircle = 1, Line = 2, Arc = 3 };

// One element of a drawing in unit coordinates of the square; radii and widths are fractions of
// its shorter side. The seven values by kind:
//   filled circle: cx, cy, radius, opacity
//   outlined circle: cx, cy, radius, width, opacity
//   line: x0, y0, x1, y1, width, opacity
//   arc: cx, cy, radius, width, start (turns), sweep (turns), opacity
struct IllustrationShape {
  ShapeKind kind = ShapeKind::FilledCircle;
  Rgb colour;
  std::array<float, 7> values{};
  bool operator==(const IllustrationShape&) const = default;
};

inline constexpr int kArcPoints = 25;
inline constexpr double kIllustrationRepaintS = 0.033;

// The drawing of kinds 1–6 at `t` seconds; kind 0 is glows (illustration_glows) and gives none.
std::vector<IllustrationShape> illustration_shapes(IllustrationKind kind, float t);
// Kind 0: four glows around the square's centre, bobbing with `t`.
std::vector<Glow> illustration_glows(Rect square, float t);
// The shapes placed in the square: alpha rounded from the clamped opacity, positions over the
// full width and height, radii and widths on the shorter side; invisible strokes are left out.
std::vector<Shape> paint_illustration(std::span<const IllustrationShape> shapes, Rect square);

// Allocates a `side`-point square and paints the kind there; animated kinds ask for a repaint.
void status_illustration(Ui& ui, IllustrationKind kind, float side);

struct EmblemTextures {
  TextureHandle icon;
  std::array<TextureHandle, 2> neon;
};

struct HeroEmblemPaint {
  std::array<Glow, 2> glows;
  // The icon, then each neon texture whose tint is not transparent.
  std::vector<TexturedQuad> quads;
};

// The emblem in `square`: green and blue glows that follow strength and mix, the icon, and the two
// neon textures cross-faded by mix.
HeroEmblemPaint hero_emblem_paint(Rect square, const EmblemTextures& textures, float strength, float mix);
void hero_emblem(Ui& ui, const EmblemTextures& textures, float side, float strength, float mix);

}  // namespace brindlepot::app
