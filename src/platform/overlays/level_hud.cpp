#include "platform/overlays/level_hud.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/overlays/hud_canvas.h"

namespace brindlepot::platform {
namespace {

constexpr float kWidth = 260.0F;
constexpr float kHeight = 52.0F;
constexpr HudPoint kPanelCentre{130.0F, 26.0F};
constexpr HudPoint kPanelHalf{129.5F, 25.5F};
constexpr float kPanelRadius = 25.5F;
constexpr HudPoint kTrackCentre{147.0F, 26.0F};
constexpr HudPoint kTrackHalf{87.0F, 3.0F};
constexpr float kTrackStart = 60.0F;
constexpr float kTrackLength = 174.0F;
constexpr float kBarMinimum = 6.0F;
constexpr HudPoint kSunCentre{32.0F, 26.0F};

constexpr HudColour kPanel{15, 27, 39};
constexpr HudColour kOutline{56, 72, 84};
constexpr HudColour kTrack{38, 56, 70};
constexpr HudColour kBar{80, 210, 190};
constexpr HudColour kSun{214, 228, 236};

struct Ray {
  HudPoint inner;
  HudPoint outer;
};

// The sun's eight rays, every 45 degrees from 9 to 12.5 units out.
std::array<Ray, 8> sun_rays() {
  std::array<Ray, 8> rays{};
  for (int k = 0; k < 8; ++k) {
    const float angle = static_cast<float>(k) * std::numbers::pi_v<float> / 4.0F;
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    rays[k] = {{kSunCentre.x + 9.0F * c, kSunCentre.y + 9.0F * s}, {kSunCentre.x + 12.5F * c, kSunCentre.y + 12.5F * s}};
  }
  return rays;
}

}  // namespace

OverlayFrame render_level_hud(std::uint8_t level, float scale) {
  const float s = std::clamp(scale, 0.5F, 4.0F);
  HudCanvas canvas(hud_pixel_extent(kWidth, s), hud_pixel_extent(kHeight, s), s);
  const float u = canvas.unit();
  const float f = static_cast<float>(std::min<std::uint8_t>(level, 100)) / 100.0F;

  canvas.paint(kPanel, [&](HudPoint p) {
    return fill_coverage(rounded_box_distance(p, kPanelCentre, kPanelHalf, kPanelRadius), u) * 0.94F;
  });
  canvas.paint(kOutline, [&](HudPoint p) {
    return outline_coverage(rounded_box_distance(p, kPanelCentre, kPanelHalf, kPanelRadius), u) * 0.9F;
  });
  canvas.paint(kTrack, [&](HudPoint p) {
    return fill_coverage(rounded_box_distance(p, kTrackCentre, kTrackHalf, kTrackHalf.y), u);
  });
  if (level > 0) {
    const float end = std::max(kTrackStart + kTrackLength * f, kTrackStart + kBarMinimum);
    const HudPoint centre{(kTrackStart + end) / 2.0F, kTrackCentre.y};
    const HudPoint half{(end - kTrackStart) / 2.0F, kTrackHalf.y};
    const float radius = std::min(half.x, kTrackHalf.y);
    canvas.paint(kBar, [&](HudPoint p) { return fill_coverage(rounded_box_distance(p, centre, half, radius), u); });
  }
  const std::array<Ray, 8> rays = sun_rays();
  canvas.paint(kSun, [&](HudPoint p) {
    float d = disc_distance(p, kSunCentre, 5.5F);
    for (const Ray& ray : rays) d = std::min(d, capsule_distance(p, ray.inner, ray.outer, 1.1F));
    return fill_coverage(d, u);
  });
  return canvas.to_frame();
}

}  // namespace brindlepot::platform
