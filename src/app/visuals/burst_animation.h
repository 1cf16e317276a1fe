#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/visuals/ribbon_renderer.h"
#include "core/base/clock.h"
#include "platform/crossing_overlay.h"
#include "platform/crossing_ribbon.h"

// The crossing burst: a short spray of light streaks from the point where the pointer arrived.
// Everything here is pure timing and geometry; the thread that paces it is in burst_driver.h.
namespace brindlepot::app {

// Where a burst starts, in screen pixels.
struct BurstTrigger {
  double x = 0.0;
  double y = 0.0;
  bool operator==(const BurstTrigger&) const = default;
};

// One streak's fixed direction, length and thickness.
struct BurstParticle {
  double angle_fraction = 0.0;  // of a full turn
  double reach = 0.0;           // of the 34 px radius
  float weight = 0.0F;          // of the 2.1 px starting width

  bool operator==(const BurstParticle&) const = default;
};

inline constexpr std::size_t kBurstParticleCount = 22;
inline constexpr std::uint64_t kBurstDurationUs = 240'000;
// The streaks' tails follow their heads this far behind.
inline constexpr std::uint64_t kBurstTrailUs = 34'000;
inline constexpr double kBurstRadiusPx = 34.0;
inline constexpr core::Duration kBurstFrameInterval = std::chrono::milliseconds(8);
inline constexpr platform::RibbonColour kBurstColour{46, 204, 246};

// The demonstration mode replays a burst here, first this long after the thread starts and then
// this long after each demonstration burst began.
inline constexpr BurstTrigger kDemoBurstPosition{600.0, 400.0};
inline constexpr std::uint64_t kFirstDemoBurstUs = 500'000;
inline constexpr std::uint64_t kDemoBurstPeriodUs = 2'000'000;

inline constexpr const char* kBurstDemoVariable = "VELNOR_BURST_DEMO";

// Whether a value of VELNOR_BURST_DEMO asks for demonstration bursts: present and anything but
// the single character "0" (an empty value included). Null means unset.
bool burst_demo_requested(const char* value);
// The same for the process's environment.
bool burst_demo_requested_by_environment();

// The 22 streaks, spread round the circle by golden-ratio steps. The same for every burst.
std::array<BurstParticle, kBurstParticleCount> burst_particles();

// The strokes of a burst centred at (x, y), `t_us` after it began (t < 240 ms), one per particle
// in order.
std::vector<platform::RibbonSegment> burst_ring_points(const std::array<BurstParticle, kBurstParticleCount>& particles,
                                                       double x, double y, std::uint64_t t_us);

// The crossing-burst thread's state between its waits. The thread asks when to wake next, waits
// for that or a trigger, and calls advance; tests drive the same calls with a fake clock.
class BurstAnimator {
 public:
  BurstAnimator(std::shared_ptr<platform::CrossingOverlay> overlay, RibbonRenderer renderer, core::Instant started_at,
                bool demo);

  // The next moment the thread has work without a trigger: 8 ms after `now` while a burst plays,
  // the next demonstration burst when idle in demonstration mode, otherwise none (sleep until
  // triggered).
  std::optional<core::Instant> wait_deadline(core::Instant now) const;

  // One pass after a wait: starts a burst for `taken` (or a due demonstration, which takes its
  // place), replacing any burst in progress, then draws the current frame or ends a finished
  // burst, hiding the overlay when nothing is left to show.
  void advance(core::Instant now, std::optional<BurstTrigger> taken);

  // The thread is ending: hides a visible frame.
  void finish();

  bool animating() const { return burst_.has_value(); }
  bool visible() const { return visible_; }

 private:
  struct Burst {
    std::array<BurstParticle, kBurstParticleCount> particles;
    double x;
    double y;
    std::uint64_t started_us;
  };

  std::uint64_t elapsed_us(core::Instant now) const;
  void draw(const Burst& burst, std::uint64_t t_us);
  void hide();

  std::shared_ptr<platform::CrossingOverlay> overlay_;
  RibbonRenderer renderer_;
  core::Instant started_at_;
  bool demo_;
  std::uint64_t next_demo_us_ = kFirstDemoBurstUs;
  std::optional<Burst> burst_;
  bool visible_ = false;
};

}  // namespace brindlepot::app
