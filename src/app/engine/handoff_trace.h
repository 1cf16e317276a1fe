#pragma once

#include <cstdint>

#include "core/wire/message_values.h"

namespace brindlepot::app {

// An open pointer handoff in one direction, from which later milestones take their sequence,
// edge, entry height and elapsed time. The engine holds it as an optional: absent means closed.
struct HandoffTrace {
  std::uint64_t sequence = 0;
  std::uint64_t started_at_us = 0;  // wall clock
  double y_ratio = 0.0;
  core::ScreenEdge edge = core::ScreenEdge::Left;

  bool operator==(const HandoffTrace&) const = default;
};

}  // namespace brindlepot::app
