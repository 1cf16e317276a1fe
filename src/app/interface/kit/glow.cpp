#include "app/interface/kit/glow.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace brindlepot::app {

TriangleMesh paint_glow(const Glow& glow) {
  TriangleMesh mesh;
  mesh.vertices.reserve(kGlowRings * kGlowRingVertices);
  mesh.indices.reserve((kGlowRings - 1) * kGlowRingVertices * 6);
  constexpr float kLast = kGlowRings - 1;
  for (int h = 0; h < kGlowRings; ++h) {
    const float fade = 1.0f - static_cast<float>(h) / kLast;
    const float opacity = std::clamp(fade * fade * glow.intensity, 0.0f, 1.0f);
    const auto alpha = static_cast<std::uint8_t>(std::lround(opacity * 255.0f));
    const PremultipliedRgba colour = premultiplied(glow.colour, alpha);
    const float ring_radius = glow.radius * static_cast<float>(h) / kLast;
    for (int i = 0; i < kGlowRingVertices; ++i) {
      const float angle = static_cast<float>(i) * 2.0f * std::numbers::pi_v<float> / kGlowRingVertices;
      mesh.vertices.push_back({{glow.centre.x + ring_radius * std::cos(angle), glow.centre.y + ring_radius * std::sin(angle)}, colour});
    }
  }
  const auto at = [](int ring, int i) {
    return static_cast<std::uint32_t>(ring * kGlowRingVertices + (i % kGlowRingVertices));
  };
  for (int h = 1; h < kGlowRings; ++h) {
    for (int i = 0; i < kGlowRingVertices; ++i) {
      mesh.indices.insert(mesh.indices.end(), {at(h - 1, i), at(h - 1, i + 1), at(h, i), at(h - 1, i + 1), at(h, i + 1), at(h, i)});
    }
  }
  return mesh;
}

}  // namespace brindlepot::app
