/*
 * Pins the exact JSON text of the two kinds of motion trace line. Handoff milestones go through
 * MotionTraceEvent::from_handoff and then motion_trace_event_line, while periodic samples go
 * straight to motion_trace_sample_line. The comparisons are on whole strings, so key order, number
 * format and spacing are all part of what is checked. The two kinds treat missing values
 * differently: an event leaves the key out, a sample writes null.
 */
#include "app/diagnostics/motion_trace_lines.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace brindlepot::app {
namespace {

// Each full line embeds this text as app_version, so it has to equal the version the formatter
// prints or the whole-line comparisons fail.
const std::string kVersion = "0.1.49";

// Fills every optional part of a milestone, with a different number in nearly every field so that
// two swapped fields show up. Both the line test and the pair-splitting test use it.
HandoffDiagnostic full_milestone() {
  HandoffDiagnostic d;
  d.operation_duration_us = 850;
  d.entry_y_ratio = 0.25;
  // Quarters such as 269.75 are exact in binary, so the values can be compared for equality both
  // as doubles and as printed text.
  d.expected_position = HandoffPoint{4.0, 269.75};
  d.observed_position = HandoffPoint{5.0, 270.0};
  d.motion = HandoffMotion{-3.5, 0.0};
  d.recorded_at_unix_us = 1'700'000'000'000'123;
  d.sequence = 7;
  d.elapsed_us = 1'200;
  d.direction = HandoffDirection::Inbound;
  d.edge = core::ScreenEdge::Left;
  d.success = true;
  d.suppressing_after = false;
  d.phase = HandoffPhase::EntryWarpCompleted;
  return d;
}

TEST(MotionTraceEventLine, MilestoneWithEverythingKeepsTheKeyOrder) {
  EXPECT_EQ(motion_trace_event_line(MotionTraceEvent::from_handoff(full_milestone())),
            R"({"schema":1,"record_type":"handoff","recorded_at_unix_us":1700000000000123,"app_version":")" +
                kVersion +
                R"(","platform":"windows","direction":"inbound","phase":"entry_warp_completed","sequence":7,)"
                R"("elapsed_us":1200,"operation_duration_us":850,"edge":"left","entry_y_ratio":0.25,)"
                R"("expected_x_px":4.0,"expected_y_px":269.75,"observed_x_px":5.0,"observed_y_px":270.0,)"
                R"("motion_dx":-3.5,"motion_dy":0.0,"success":true,"suppressing_after":false})");
}

// A default milestone is outbound, leave_sent and all zeros. Its optional parts are unset, and
// their keys must be missing rather than null.
TEST(MotionTraceEventLine, MilestoneWithoutOptionalsHasTheNineFixedKeys) {
  EXPECT_EQ(motion_trace_event_line(MotionTraceEvent::from_handoff(HandoffDiagnostic{})),
            R"({"schema":1,"record_type":"handoff","recorded_at_unix_us":0,"app_version":")" + kVersion +
                R"(","platform":"windows","direction":"outbound","phase":"leave_sent","sequence":0,"elapsed_us":0})");
}

TEST(MotionTraceEventLine, PresentNanIsNullAndAbsentPairsAreLeftOut) {
  HandoffDiagnostic d;
  d.direction = HandoffDirection::Outbound;
  d.phase = HandoffPhase::ResumeLocalCompleted;
  // This is the largest unsigned 64-bit value, 2^64 - 1. A signed integer or a double on the way
  // to the text would change its digits.
  d.sequence = 18'446'744'073'709'551'615ULL;
  d.elapsed_us = 5;
  d.edge = core::ScreenEdge::Right;
  // The ratio is present but has no JSON number, so its key stays with null. That differs from an
  // unset ratio, whose key is dropped.
  d.entry_y_ratio = std::numeric_limits<double>::quiet_NaN();
  // Only the expected pair is set. The observed and motion pairs stay unset, so none of their four
  // keys may appear.
  d.expected_position = HandoffPoint{1919.0, 0.5};
  EXPECT_EQ(motion_trace_event_line(MotionTraceEvent::from_handoff(d)),
            R"({"schema":1,"record_type":"handoff","recorded_at_unix_us":0,"app_version":")" + kVersion +
                R"(","platform":"windows","direction":"outbound","phase":"resume_local_completed",)"
                R"("sequence":18446744073709551615,"elapsed_us":5,"edge":"right","entry_y_ratio":null,)"
                R"("expected_x_px":1919.0,"expected_y_px":0.5})");
}

TEST(MotionTraceEvent, FromHandoffSplitsPairs) {
  const MotionTraceEvent event = MotionTraceEvent::from_handoff(full_milestone());
  EXPECT_EQ(event.expected_x_px, 4.0);
  EXPECT_EQ(event.expected_y_px, 269.75);
  EXPECT_EQ(event.observed_x_px, 5.0);
  EXPECT_EQ(event.observed_y_px, 270.0);
  EXPECT_EQ(event.motion_dx, -3.5);
  EXPECT_EQ(event.motion_dy, 0.0);
  EXPECT_EQ(event.edge, core::ScreenEdge::Left);
}

// Sets most figures and leaves some at their defaults on purpose. Untouched counters and rates
// such as stale_events and arrival_hz come out as 0 and 0.0, while untouched optionals such as
// clock_rtt_ms and latency come out as null.
MotionTraceSample busy_sample() {
  MotionTraceSample s;
  s.recorded_at_unix_us = 1'700'000'000'123'456;
  s.connection = "connected";
  s.pointer_state = core::ControlState::Remote;
  s.network_rtt_ms = 3;
  s.outbound_queue_depth = 2;
  s.realtime_motion = true;
  s.motion.captured = 10;
  s.motion.sent = 9;
  s.motion.arrived = 8;
  s.motion.injected = 7;
  s.motion.coalesced = 1;
  s.motion.capture_hz = 125.5;
  s.motion.send_hz = 120.0;
  s.motion.injection_hz = 119.25;
  s.motion.coalescing_percent = 10.0;
  s.motion.clock_offset_ms = -1.5;
  s.motion.queue_delay = core::LatencySummary{4, 0.25, 1.75};
  s.motion.injection_interval = core::LatencySummary{100, 8.333, 9.0};
  s.motion.age.since_capture_ms = 0.5;
  // JSON has no infinity, so this is written as null, the same as the unset since_send_ms beside
  // it.
  s.motion.age.since_arrival_ms = std::numeric_limits<double>::infinity();
  s.motion.age.since_injection_ms = 12.0;
  s.capture.callbacks = 42;
  s.capture.motion_callbacks = 40;
  s.capture.motion_dispatched = 39;
  s.capture.motion_zero_delta = 1;
  s.capture.input_callbacks = 2;
  s.capture.input_dispatched = 2;
  s.capture.peer_input_received = 5;
  s.capture.peer_input_injected = 4;
  s.capture.peer_input_unmapped = 1;
  s.capture.injection_unconfirmed = 3;
  s.capture.injection_recovered = 2;
  s.capture.injection_fallback = 1;
  s.capture.suppressing = true;
  s.playout = MotionTracePlayout{25.0, 24.5, 1, 2};
  return s;
}

// A sample keeps its keys even when a figure is absent, so a reader finds the same layout on a
// busy and an idle link.
TEST(MotionTraceSampleLine, EveryFigureInItsPlace) {
  EXPECT_EQ(
      motion_trace_sample_line(busy_sample()),
      R"({"schema":1,"recorded_at_unix_us":1700000000123456,"app_version":")" + kVersion +
          R"(","platform":"windows","connection":"connected","pointer_state":"remote","network_rtt_ms":3,)"
          R"("outbound_queue_depth":2,"realtime_motion":true,)"
          R"("motion":{"captured":10,"sent":9,"arrived":8,"injected":7,"coalesced":1,"stale_events":0,)"
          R"("capture_hz":125.5,"send_hz":120.0,"arrival_hz":0.0,"injection_hz":119.25,"coalescing_percent":10.0,)"
          R"("clock_offset_ms":-1.5,"clock_rtt_ms":null,"queue_delay":{"samples":4,"p50_ms":0.25,"p95_ms":1.75},)"
          R"("latency":null,"arrival_jitter":null,"injection_interval":{"samples":100,"p50_ms":8.333,"p95_ms":9.0},)"
          R"("injection_duration":null,"age":{"since_capture_ms":0.5,"since_send_ms":null,"since_arrival_ms":null,)"
          R"("since_injection_ms":12.0}},)"
          R"("capture":{"callbacks":42,"motion_callbacks":40,"motion_dispatched":39,"motion_zero_delta":1,)"
          R"("motion_swallowed_as_warp":0,"input_callbacks":2,"input_dispatched":2,"suppression_recoveries":0,)"
          R"("peer_input_received":5,"peer_input_injected":4,"peer_input_unmapped":1,"injection_rejected":0,)"
          R"("injection_unconfirmed":3,"injection_recovered":2,"injection_fallback":1,"injection_drag_blocked":0,)"
          R"("injection_fallback_failed":0,"tap_recoveries":0,"suppressing":true},)"
          R"("playout":{"desired_delay_ms":25.0,"effective_delay_ms":24.5,"underruns":1,"resyncs":2}})");
}

TEST(MotionTraceSampleLine, IdleLinkBeforeAnySession) {
  MotionTraceSample s;
  s.connection = "listening";
  const std::string line = motion_trace_sample_line(s);
  EXPECT_NE(line.find(R"("connection":"listening","pointer_state":"disconnected","network_rtt_ms":null,)"
                      R"("outbound_queue_depth":0,"realtime_motion":false,)"),
            std::string::npos)
      << line;
  // Only handoff lines carry record_type, so its absence is what tells a sample from an event in
  // the shared trace file.
  EXPECT_EQ(line.find("record_type"), std::string::npos);
}

}  // namespace
}  // namespace brindlepot::app
