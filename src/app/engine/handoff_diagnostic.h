#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "core/wire/message_values.h"

namespace brindlepot::app {

enum class HandoffDirection : std::uint8_t {
  Outbound,  // this computer gave the pointer away
  Inbound,   // the pointer came to this computer
};

enum class HandoffPhase : std::uint8_t {
  LeaveSent,
  LeaveReceived,
  EntryWarpCompleted,
  EnterSent,
  ResumeLocalCompleted,
  FirstLocalMotion,
  EnterReceived,
};

// "outbound", "inbound": the text in logs and in the motion trace.
std::string_view handoff_direction_name(HandoffDirection direction);
// "leave_sent", "entry_warp_completed", …: the text in logs and in the motion trace.
std::string_view handoff_phase_name(HandoffPhase phase);

// A pointer position in screen pixels.
struct HandoffPoint {
  double x;
  double y;
  bool operator==(const HandoffPoint&) const = default;
};

struct HandoffMotion {
  double dx;
  double dy;
  bool operator==(const HandoffMotion&) const = default;
};

// One milestone of one pointer handoff, for the crossing burst, the motion trace and the debug log.
// Optional fields are absent where the milestone has nothing to say about them.
struct HandoffDiagnostic {
  std::optional<std::uint64_t> operation_duration_us;
  std::optional<double> entry_y_ratio;
  std::optional<HandoffPoint> expected_position;  // where the pointer should be afterwards
  std::optional<HandoffPoint> observed_position;  // where it was seen
  std::optional<HandoffMotion> motion;            // the motion that revealed the milestone
  std::uint64_t recorded_at_unix_us = 0;
  std::uint64_t sequence = 0;  // the crossing generation of the handoff
  std::uint64_t elapsed_us = 0;
  HandoffDirection direction = HandoffDirection::Outbound;
  std::optional<core::ScreenEdge> edge;
  std::optional<bool> success;
  std::optional<bool> suppressing_after;
  HandoffPhase phase = HandoffPhase::LeaveSent;

  bool operator==(const HandoffDiagnostic&) const = default;
};

// Wall-clock microseconds from started to now; 0 when the clock was set back in between, rather
// than a wrapped figure of half a million years.
constexpr std::uint64_t handoff_elapsed_us(std::uint64_t started_at_unix_us, std::uint64_t now_unix_us) {
  return now_unix_us > started_at_unix_us ? now_unix_us - started_at_unix_us : 0;
}

}  // namespace brindlepot::app
