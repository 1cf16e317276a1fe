#include "net/link/motion_channel.h"

#include <fmt/core.h>

#include <ostream>

namespace brindlepot::net {

std::ostream& operator<<(std::ostream& out, const MotionSample& sample) {
  return out << fmt::format("MotionSample {{ handoff {}, sequence {}, captured {}, sent {}, target ({}, {}) }}",
                            sample.handoff_sequence, sample.sequence, sample.captured_at_us, sample.sent_at_us,
                            sample.target_dx, sample.target_dy);
}

}  // namespace brindlepot::net
