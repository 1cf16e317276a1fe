#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/app_version.h"

#include "app/engine/handoff_diagnostic.h"
#include "core/base/control_state.h"
#include "core/wire/message_values.h"
#include "core/control/telemetry.h"
#include "platform/capture_stats.h"

// The records of velnor-motion-trace.jsonl and their lines: compact JSON objects with keys in a
// fixed order, so readers and the diagnostics archive can rely on the layout.
namespace brindlepot::app {

inline constexpr std::uint64_t kMotionTraceSchema = 1;
inline constexpr std::string_view kMotionTraceAppVersion = core::kAppVersion;
inline constexpr std::string_view kMotionTracePlatform = "windows";

// The pointer output's playout figures as the trace shows them.
struct MotionTracePlayout {
  double desired_delay_ms = 0.0;
  double effective_delay_ms = 0.0;
  std::uint64_t underruns = 0;
  std::uint64_t resyncs = 0;

  bool operator==(const MotionTracePlayout&) const = default;
};

// The periodic sample: link, pointer, capture and playout figures at one moment.
struct MotionTraceSample {
  std::uint64_t recorded_at_unix_us = 0;
  std::string connection;  // the link's state: "idle", "listening", … "failed"
  core::ControlState pointer_state = core::ControlState::Disconnected;
  std::optional<std::uint64_t> network_rtt_ms;
  std::uint64_t outbound_queue_depth = 0;
  bool realtime_motion = false;
  core::MotionStats motion;
  platform::CaptureStatsSnapshot capture;
  MotionTracePlayout playout;

  bool operator==(const MotionTraceSample&) const = default;
};

// One milestone of a handoff as the trace writes it. Pairs are split into single values that are
// present or absent together.
struct MotionTraceEvent {
  std::uint64_t recorded_at_unix_us = 0;
  HandoffDirection direction = HandoffDirection::Outbound;
  HandoffPhase phase = HandoffPhase::LeaveSent;
  std::uint64_t sequence = 0;
  std::uint64_t elapsed_us = 0;
  std::optional<std::uint64_t> operation_duration_us;
  std::optional<core::ScreenEdge> edge;
  std::optional<double> entry_y_ratio;
  std::optional<double> expected_x_px;
  std::optional<double> expected_y_px;
  std::optional<double> observed_x_px;
  std::optional<double> observed_y_px;
  std::optional<double> motion_dx;
  std::optional<double> motion_dy;
  std::optional<bool> success;
  std::optional<bool> suppressing_after;

  static MotionTraceEvent from_handoff(const HandoffDiagnostic& diagnostic);

  bool operator==(const MotionTraceEvent&) const = default;
};

// The line of a sample, without the line feed. Every key is always there; absent values are
// null and so are NaN and the infinities.
std::string motion_trace_sample_line(const MotionTraceSample& sample);

// The line of a handoff milestone, without the line feed: nine fixed keys, then only the optional
// keys the milestone carries. A present NaN is written as null, not left out.
std::string motion_trace_event_line(const MotionTraceEvent& event);

}  // namespace brindlepot::app
