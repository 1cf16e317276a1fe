// The overlay renderers' cost per frame. The crossing-burst driver asks for a ribbon frame about
// every 8 ms, so one must stay well under 1 ms; a level HUD frame is drawn once per brightness key.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

#include "app/visuals/burst_animation.h"
#include "platform/overlays/crossing_ribbon_renderer.h"
#include "platform/overlays/level_hud.h"

namespace {

using brindlepot::platform::CrossingRibbon;
using brindlepot::platform::RibbonSegment;

// 30 streaks spraying from where the pointer entered a 1920 × 1080 screen at its right edge.
CrossingRibbon thirty_segment_burst() {
  CrossingRibbon ribbon{{}, brindlepot::app::kBurstColour};
  constexpr double kEntryX = 1919.0;
  constexpr double kEntryY = 540.0;
  for (int i = 0; i < 30; ++i) {
    const double angle = 2.0 * std::numbers::pi * std::fmod(i * 0.618033988749895, 1.0);
    const double reach = 34.0 * (0.6 + 0.4 * std::fmod(i * 0.381966, 1.0));
    const double head = reach * 0.8;
    const double tail = reach * 0.35;
    ribbon.segments.push_back(RibbonSegment{kEntryX + head * std::cos(angle), kEntryY + head * std::sin(angle),
                                            kEntryX + tail * std::cos(angle), kEntryY + tail * std::sin(angle),
                                            2.1F * (0.7F + 0.3F * static_cast<float>(i % 3)), 0.85F});
  }
  return ribbon;
}

void BM_CrossingRibbonFrame30Segments(benchmark::State& state) {
  const CrossingRibbon ribbon = thirty_segment_burst();
  for (auto _ : state) benchmark::DoNotOptimize(brindlepot::platform::render_crossing_ribbon(ribbon));
}
BENCHMARK(BM_CrossingRibbonFrame30Segments)->Unit(benchmark::kMicrosecond);

// The burst the driver really draws, halfway through its life.
void BM_CrossingRibbonFrameRealBurst(benchmark::State& state) {
  const CrossingRibbon ribbon{
      brindlepot::app::burst_ring_points(brindlepot::app::burst_particles(), 1919.0, 540.0, 120'000),
      brindlepot::app::kBurstColour};
  for (auto _ : state) benchmark::DoNotOptimize(brindlepot::platform::render_crossing_ribbon(ribbon));
}
BENCHMARK(BM_CrossingRibbonFrameRealBurst)->Unit(benchmark::kMicrosecond);

void BM_LevelHudFrameAtScale2(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(brindlepot::platform::render_level_hud(60, 2.0F));
}
BENCHMARK(BM_LevelHudFrameAtScale2)->Unit(benchmark::kMicrosecond);

}  // namespace
