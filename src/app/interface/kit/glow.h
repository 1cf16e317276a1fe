#pragma once

// The soft round glow behind the emblem and the "sharing on" picture.
#include "app/interface/kit/paint.h"

namespace brindlepot::app {

struct Glow {
  Point centre;
  float radius = 0;
  Rgb colour;
  float intensity = 0;
  bool operator==(const Glow&) const = default;
};

inline constexpr int kGlowRings = 21;
inline constexpr int kGlowRingVertices = 64;

// 21 rings of 64 vertices out to the radius, ring h at opacity (1 − h/20)² × intensity (clamped),
// joined by two triangles per segment between neighbouring rings.
TriangleMesh paint_glow(const Glow& glow);

}  // namespace brindlepot::app
