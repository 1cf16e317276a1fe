#pragma once

#include <cstdint>
#include <iosfwd>

namespace brindlepot::app {

// One pointer-motion sample of the peer: the values of one MouseMotion message or real-time
// datagram. The targets are running sums since the peer's crossing began, in the peer's motion
// units (before the motion scale); the stamps are the peer's wall clock.
struct MotionSample {
  // Crossing generation; the caller checks it before handing the sample over.
  std::uint64_t handoff_sequence = 0;
  // Grows with every sample the peer produces; coalescing on the way leaves gaps.
  std::uint64_t sequence = 0;
  std::uint64_t captured_at_us = 0;
  // 0 when the caller does not know it (the reliable link).
  std::uint64_t sent_at_us = 0;
  double target_dx = 0.0;
  double target_dy = 0.0;

  bool operator==(const MotionSample&) const = default;
};

std::ostream& operator<<(std::ostream& out, const MotionSample& sample);

}  // namespace brindlepot::app
