#include "app/visuals/burst_animation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/base/environment.h"

namespace brindlepot::app {
namespace {

double frac(double v) { return v - std::trunc(v); }

double ease(double v) {
  const double rest = 1.0 - std::clamp(v, 0.0, 1.0);
  return 1.0 - rest * rest * rest;
}

}  // namespace

bool burst_demo_requested(const char* value) { return value != nullptr && std::string_view(value) != "0"; }

bool burst_demo_requested_by_environment() {
  // Through the environment's own (on Windows wide) form, as every other variable the program
  // reads; the C runtime's copy does not follow later changes made through the system.
  if (const std::optional<std::string> value = core::environment_text(kBurstDemoVariable)) {
    return burst_demo_requested(value->c_str());
  }
  return core::environment_path(kBurstDemoVariable).has_value();  // set, though not valid Unicode
}

std::array<BurstParticle, kBurstParticleCount> burst_particles() {
  std::array<BurstParticle, kBurstParticleCount> particles{};
  for (std::size_t i = 0; i < particles.size(); ++i) {
    const double index = static_cast<double>(i);
    const double b = frac(index * 0.41421356237 + 0.37);
    const auto thin = static_cast<float>((1.0 - b) * (1.0 - b));
    particles[i].angle_fraction = frac(index * 0.61803398875);
    particles[i].reach = 0.1 + 0.9 * b;
    particles[i].weight = 0.3F + 0.7F * thin;
  }
  return particles;
}

std::vector<platform::RibbonSegment> burst_ring_points(const std::array<BurstParticle, kBurstParticleCount>& particles,
                                                       double x, double y, std::uint64_t t_us) {
  constexpr auto kDuration = static_cast<double>(kBurstDurationUs);
  const double p = static_cast<double>(t_us) / kDuration;
  const double q = static_cast<double>(t_us > kBurstTrailUs ? t_us - kBurstTrailUs : 0) / kDuration;
  const auto alpha = static_cast<float>(std::pow(1.0 - p, 1.6));
  const double head = ease(p);
  const double tail = ease(q);
  std::vector<platform::RibbonSegment> segments;
  segments.reserve(particles.size());
  for (const BurstParticle& particle : particles) {
    const double theta = particle.angle_fraction * 2.0 * std::numbers::pi;
    const double radius = kBurstRadiusPx * particle.reach;
    const double cos_r = std::cos(theta) * radius;
    const double sin_r = std::sin(theta) * radius;
    segments.push_back(platform::RibbonSegment{
        .x0 = x + cos_r * head,
        .y0 = y + sin_r * head,
        .x1 = x + cos_r * tail,
        .y1 = y + sin_r * tail,
        .width = (0.55F + 0.45F * alpha) * (2.1F * particle.weight),
        .alpha = alpha,
    });
  }
  return segments;
}

BurstAnimator::BurstAnimator(std::shared_ptr<platform::CrossingOverlay> overlay, RibbonRenderer renderer,
                             core::Instant started_at, bool demo)
    : overlay_(overlay ? std::move(overlay) : std::make_shared<platform::NullCrossingOverlay>()),
      renderer_(std::move(renderer)),
      started_at_(started_at),
      demo_(demo) {}

std::optional<core::Instant> BurstAnimator::wait_deadline(core::Instant now) const {
  if (burst_) return now + kBurstFrameInterval;
  if (demo_) return started_at_ + std::chrono::microseconds(next_demo_us_);
  return std::nullopt;
}

void BurstAnimator::advance(core::Instant now, std::optional<BurstTrigger> taken) {
  const std::uint64_t elapsed = elapsed_us(now);
  if (demo_ && next_demo_us_ <= elapsed) {
    taken = kDemoBurstPosition;
    next_demo_us_ = elapsed + kDemoBurstPeriodUs;
  }
  if (taken) burst_ = Burst{burst_particles(), taken->x, taken->y, elapsed};
  if (burst_) {
    const std::uint64_t t = elapsed > burst_->started_us ? elapsed - burst_->started_us : 0;
    if (t >= kBurstDurationUs) {
      burst_.reset();
    } else {
      draw(*burst_, t);
    }
  }
  if (!burst_) hide();
}

void BurstAnimator::finish() {
  hide();
  burst_.reset();
}

std::uint64_t BurstAnimator::elapsed_us(core::Instant now) const {
  if (now <= started_at_) return 0;
  const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now - started_at_).count();
  return static_cast<std::uint64_t>(micros);
}

void BurstAnimator::draw(const Burst& burst, std::uint64_t t_us) {
  const platform::CrossingRibbon ribbon{burst_ring_points(burst.particles, burst.x, burst.y, t_us), kBurstColour};
  std::optional<platform::OverlayFrame> frame = renderer_ ? renderer_(ribbon) : std::nullopt;
  if (!frame) {
    hide();
    return;
  }
  overlay_->show_frame(*frame);
  visible_ = true;
}

void BurstAnimator::hide() {
  if (!visible_) return;
  overlay_->hide();
  visible_ = false;
}

}  // namespace brindlepot::app
