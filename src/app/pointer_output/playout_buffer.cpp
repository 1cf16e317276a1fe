#include "app/pointer_output/playout_buffer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace brindlepot::app {

namespace {

constexpr std::uint64_t kSlewDeadbandUs = 1000;
constexpr double kSlewFraction = 0.15;
// The delay shrinks by 12 ms for every second of ticks that find data ahead.
constexpr double kShrinkUsPerSecond = 12000.0;
constexpr double kUnderrunGrowth = 1.8;
constexpr double kSpeedHeadroom = 2.5;
constexpr double kMinStepUnitsPerSecond = 3000.0;
constexpr double kMicrosPerSecond = 1'000'000.0;

std::uint64_t saturating_sub(std::uint64_t a, std::uint64_t b) {
  return a > b ? a - b : 0;
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

template <class T>
void saturating_increment(T& counter) {
  if (counter != std::numeric_limits<T>::max()) ++counter;
}

}  // namespace

void PlayoutBuffer::push(const core::msg::MouseMotion& sample) {
  if (!std::isfinite(sample.target_dx) || !std::isfinite(sample.target_dy)) return;
  const std::uint64_t t = sample.captured_at_us;
  if (!points_.empty()) {
    const PlayoutPoint& last = points_.back();
    if (t <= last.captured_at_us || sample.sequence <= last.sequence) return;
    const double distance = std::hypot(sample.target_dx - last.target_dx, sample.target_dy - last.target_dy);
    const double speed = distance * kMicrosPerSecond / static_cast<double>(t - last.captured_at_us);
    if (std::isfinite(speed)) speeds_.push_back(speed);
  }
  points_.push_back({t, sample.sequence, sample.target_dx, sample.target_dy});
  ticks_since_push_ = 0;

  std::uint64_t delay = desired_delay_us_;
  if (position_us_) {
    if (saturating_sub(t, *position_us_) <= kResyncGapUs) return;
    // The peer went quiet long enough that following the old position would replay stale motion.
    saturating_increment(resyncs_);
    desired_delay_us_ = kMinDelayUs;
    speeds_.clear();
    delay = kMinDelayUs;
  }
  position_us_ = saturating_sub(t, delay);
  reanchored_ = true;
  while (points_.size() > 1) points_.pop_front();
}

std::optional<PlayoutTarget> PlayoutBuffer::sample(std::uint64_t elapsed_us) {
  if (points_.empty()) return std::nullopt;
  const std::uint64_t newest = points_.back().captured_at_us;
  const bool fresh = reanchored_;
  reanchored_ = false;

  std::uint64_t pos = position_us_.value_or(saturating_sub(newest, desired_delay_us_));
  if (!fresh) {
    const std::uint64_t goal = saturating_sub(newest, desired_delay_us_);
    const std::uint64_t advanced = saturating_add(pos, elapsed_us);
    const auto slew = static_cast<std::uint64_t>(std::llround(static_cast<double>(elapsed_us) * kSlewFraction));
    if (goal > saturating_add(advanced, kSlewDeadbandUs)) {
      pos = std::min(saturating_add(advanced, slew), goal);
    } else if (advanced > saturating_add(goal, kSlewDeadbandUs)) {
      pos = std::max(saturating_sub(advanced, slew), goal);
    } else {
      pos = advanced;
    }
  }

  saturating_increment(ticks_since_push_);
  if (pos >= newest) {
    saturating_increment(starved_ticks_);
    if (ticks_since_push_ < kUnderrunWindowTicks && starved_ticks_ >= 2) {
      saturating_increment(underruns_);
      const auto grown =
          static_cast<std::uint64_t>(std::floor(static_cast<double>(desired_delay_us_) * kUnderrunGrowth));
      desired_delay_us_ = std::clamp(grown, kMinDelayUs, kMaxDelayUs);
    }
    pos = newest;
  } else {
    starved_ticks_ = 0;
    const double shrink =
        std::floor(std::max(static_cast<double>(elapsed_us) * kShrinkUsPerSecond / kMicrosPerSecond, 1.0));
    const std::uint64_t shrunk =
        shrink >= static_cast<double>(desired_delay_us_) ? 0 : desired_delay_us_ - static_cast<std::uint64_t>(shrink);
    desired_delay_us_ = std::max(shrunk, kMinDelayUs);
    pos = std::max(pos, saturating_sub(newest, kMaxDelayUs));
  }
  position_us_ = pos;
  effective_delay_us_ = saturating_sub(newest, pos);

  while (points_.size() >= 2 && points_[1].captured_at_us <= pos) points_.pop_front();

  const PlayoutPoint& base = points_.front();
  PlayoutTarget target{base.target_dx, base.target_dy, base.sequence, pos, 0.0};
  if (points_.size() >= 2) {
    const PlayoutPoint& next = points_[1];
    if (next.captured_at_us > base.captured_at_us) {
      const double since = pos > base.captured_at_us ? static_cast<double>(pos - base.captured_at_us) : 0.0;
      const double frac = std::min(since / static_cast<double>(next.captured_at_us - base.captured_at_us), 1.0);
      target.target_dx = base.target_dx + (next.target_dx - base.target_dx) * frac;
      target.target_dy = base.target_dy + (next.target_dy - base.target_dy) * frac;
    } else {
      target.target_dx = next.target_dx;
      target.target_dy = next.target_dy;
    }
  }

  double fastest = 0.0;
  for (std::size_t i = 0; i < speeds_.size(); ++i) fastest = std::max(fastest, speeds_[i]);
  target.max_step =
      static_cast<double>(elapsed_us) * std::max(kSpeedHeadroom * fastest, kMinStepUnitsPerSecond) / kMicrosPerSecond;
  return target;
}

void PlayoutBuffer::anchor_at(const core::msg::MouseMotion& sample) {
  const std::uint64_t t = sample.captured_at_us;
  // Points grow in both capture time and sequence, so the ones to keep are a suffix.
  while (!points_.empty() && (points_.front().sequence <= sample.sequence || points_.front().captured_at_us <= t)) {
    points_.pop_front();
  }
  if (points_.full()) points_.pop_front();
  points_.push_front({t, sample.sequence, sample.target_dx, sample.target_dy});
  position_us_ = t;
  reanchored_ = true;
  starved_ticks_ = 0;
  effective_delay_us_ = 0;
}

void PlayoutBuffer::reset() {
  position_us_.reset();
  points_.clear();
  speeds_.clear();
  desired_delay_us_ = kMinDelayUs;
  effective_delay_us_ = 0;
  ticks_since_push_ = 0;
  starved_ticks_ = 0;
  reanchored_ = false;
}

std::vector<PlayoutPoint> PlayoutBuffer::points() const {
  std::vector<PlayoutPoint> out;
  out.reserve(points_.size());
  for (std::size_t i = 0; i < points_.size(); ++i) out.push_back(points_[i]);
  return out;
}

std::vector<double> PlayoutBuffer::speeds() const {
  std::vector<double> out;
  out.reserve(speeds_.size());
  for (std::size_t i = 0; i < speeds_.size(); ++i) out.push_back(speeds_[i]);
  return out;
}

bool PlayoutBuffer::settled() const {
  if (points_.empty()) return true;
  return !reanchored_ && position_us_ && *position_us_ >= points_.back().captured_at_us &&
         ticks_since_push_ >= kUnderrunWindowTicks;
}

std::optional<std::uint64_t> PlayoutBuffer::newest_sequence() const {
  if (points_.empty()) return std::nullopt;
  return points_.back().sequence;
}

}  // namespace brindlepot::app
