#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "app/pointer_output/fixed_ring.h"
#include "core/wire/message_variants.h"

namespace brindlepot::app {

// One sample as the playout keeps it.
struct PlayoutPoint {
  std::uint64_t captured_at_us = 0;
  std::uint64_t sequence = 0;
  double target_dx = 0.0;
  double target_dy = 0.0;

  bool operator==(const PlayoutPoint&) const = default;
};

// Where one playout tick should bring the pointer, in the peer's units.
struct PlayoutTarget {
  double target_dx = 0.0;
  double target_dy = 0.0;
  // Of the point the interpolation starts from.
  std::uint64_t sequence = 0;
  std::uint64_t position_us = 0;
  // The longest move this tick may make.
  double max_step = 0.0;

  bool operator==(const PlayoutTarget&) const = default;
};

// The jitter buffer of the pointer output. Samples arrive unevenly; the buffer keeps a playout
// position on the peer's capture clock that trails the newest sample by an adaptive delay,
// interpolates the running sums there once per tick and bounds how far one tick may move.
//
// Times are the peer's capture stamps in microseconds, except the elapsed time of a tick, which is
// this computer's monotonic time since the previous tick. Owned by one thread; bounded memory.
class PlayoutBuffer {
 public:
  static constexpr std::uint64_t kMinDelayUs = 8333;
  static constexpr std::uint64_t kMaxDelayUs = 24000;
  static constexpr std::uint64_t kResyncGapUs = 250'000;
  static constexpr std::size_t kMaxPoints = 256;
  static constexpr std::size_t kMaxSpeeds = 8;
  // A dry buffer counts as an underrun only while samples still arrive.
  static constexpr std::uint32_t kUnderrunWindowTicks = 25;

  // Appends a sample. One not newer than the newest point (by capture time and by sequence), or
  // with a target that is not a finite number, changes nothing.
  void push(const core::msg::MouseMotion& sample);
  // Advances the position by one tick; none while no point is held.
  std::optional<PlayoutTarget> sample(std::uint64_t elapsed_us);
  // Restarts the playout at a sample that was applied directly (a button's own motion).
  void anchor_at(const core::msg::MouseMotion& sample);
  // Back to the empty state; underruns and resyncs keep counting.
  void reset();
  // Nothing is left to play: the position has reached the newest point and samples stopped long
  // enough ago that a dry buffer no longer counts as an underrun, so ticks before the next push
  // would change nothing. True when empty.
  bool settled() const;
  // Of the newest point; none while empty.
  std::optional<std::uint64_t> newest_sequence() const;

  std::optional<std::uint64_t> position_us() const { return position_us_; }
  std::uint64_t desired_delay_us() const { return desired_delay_us_; }
  std::uint64_t effective_delay_us() const { return effective_delay_us_; }
  std::uint64_t underruns() const { return underruns_; }
  std::uint64_t resyncs() const { return resyncs_; }
  std::uint32_t ticks_since_push() const { return ticks_since_push_; }
  std::uint32_t starved_ticks() const { return starved_ticks_; }
  // Copies, oldest first, for inspection.
  std::vector<PlayoutPoint> points() const;
  std::vector<double> speeds() const;

 private:
  std::optional<std::uint64_t> position_us_;
  FixedRing<PlayoutPoint, kMaxPoints> points_;
  FixedRing<double, kMaxSpeeds> speeds_;
  std::uint64_t desired_delay_us_ = kMinDelayUs;
  std::uint64_t effective_delay_us_ = 0;
  std::uint64_t underruns_ = 0;
  std::uint64_t resyncs_ = 0;
  std::uint32_t ticks_since_push_ = 0;
  std::uint32_t starved_ticks_ = 0;
  bool reanchored_ = false;
};

}  // namespace brindlepot::app
