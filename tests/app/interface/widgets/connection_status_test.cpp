/*
 * Covers the texts and small widgets that describe a connection: the pointer's place, the detail
 * lines, the status body, the notice's dismiss button and the labels and hints. The line builders
 * are pure and are compared string by string, mainly for rounding and for what happens when a
 * figure is missing. The drawn parts are then checked against those same builders, so a change of
 * wording shows up in the builder tests first.
 */
#include "app/interface/widgets/connection_status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/interface/kit/ui.h"
#include "support/ui_harness.h"

namespace brindlepot::app {
namespace {

using core::ControlState;
using core::LatencySummary;

// The figures are picked to show rounding: 124.6 becomes 125 Hz, 0.4 becomes 0 Hz, 8.24 becomes
// 8.2 ms and 0.126 becomes 0.13 ms. In each summary the second number is printed as p50 and the
// third as p95.
core::MotionStats busy_motion() {
  core::MotionStats motion;
  motion.captured = 1200;
  motion.arrived = 0;
  motion.capture_hz = 124.6;
  motion.send_hz = 119.6;
  motion.arrival_hz = 0.4;
  motion.injection_hz = 0;
  motion.queue_delay = LatencySummary{10, 3.0, 8.24};
  motion.coalescing_percent = 4.26;
  motion.stale_events = 3;
  motion.latency = LatencySummary{10, 12.34, 18.06};
  motion.arrival_jitter = LatencySummary{10, 0.5, 2.26};
  motion.injection_duration = LatencySummary{10, 0.126, 1.5};
  return motion;
}

// Both transitions share one line, and Disconnected has none, so callers must handle an empty
// result.
TEST(ConnectionStatus, PointerLineFollowsTheControlState) {
  const struct {
    ControlState state;
    std::optional<std::string_view> line;
  } cases[] = {
      {ControlState::Local, "The pointer is on this computer."},
      {ControlState::TransitioningToRemote, "The pointer is switching screens…"},
      {ControlState::TransitioningToLocal, "The pointer is switching screens…"},
      {ControlState::Remote, "The pointer is on the other computer."},
      {ControlState::EmergencyReleased, "Emergency return is active on this computer."},
      {ControlState::Disconnected, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(pointer_location_line(c.state), c.line) << core::control_state_name(c.state);
}

// Order matters as well as wording, since whole lists are compared. The two "Capture" literals
// join into one line, which makes six lines in all.
TEST(ConnectionStatus, DetailLinesWithEveryFigure) {
  const std::vector<std::string> expected = {
      "Network round trip: 7 ms",
      "Pointer transport: real-time QUIC",
      "Pointer output: dedicated 120 Hz • network de-jitter buffer",
      "Input latency p50 12.3 / p95 18.1 ms  •  jitter p50 0.5 / p95 2.3 ms",
      "Capture 125 Hz  •  send 120 Hz  •  arrival 0 Hz  •  inject 0 Hz  •  queue p95 8.2 ms  •  coalesced 4.3%  •  "
      "stale 3",
      "OS injection cost p50 0.13 / p95 1.50 ms",
  };
  EXPECT_EQ(connection_detail_lines(7, true, busy_motion()), expected);
}

// A line that lacks its data is dropped and the rest move up, so the indices below differ from
// those in the full list.
TEST(ConnectionStatus, DetailLinesLeaveOutWhatIsMissing) {
  core::MotionStats no_jitter = busy_motion();
  // Without jitter the whole latency line goes, although latency itself is known. Transport,
  // output, rates and injection cost remain, which makes four.
  no_jitter.arrival_jitter.reset();
  const auto without_latency = connection_detail_lines(std::nullopt, false, no_jitter);
  ASSERT_EQ(without_latency.size(), 4u);
  EXPECT_EQ(without_latency[0], "Pointer transport: reliable fallback");
  EXPECT_TRUE(without_latency[2].starts_with("Capture "));

  // No samples either way: neither the rates nor the injection cost, though one is known.
  core::MotionStats idle = busy_motion();
  idle.captured = 0;
  idle.arrived = 0;
  const auto quiet = connection_detail_lines(0, false, idle);
  ASSERT_EQ(quiet.size(), 4u);
  // Zero is a measured round trip and is shown; only an empty value removes the line.
  EXPECT_EQ(quiet[0], "Network round trip: 0 ms");
  EXPECT_TRUE(quiet[3].starts_with("Input latency "));

  // Samples that only arrived still show the rates.
  core::MotionStats arrived_only = idle;
  arrived_only.arrived = 1;
  arrived_only.queue_delay.reset();
  const auto lines = connection_detail_lines(std::nullopt, true, arrived_only);
  ASSERT_EQ(lines.size(), 5u);
  // A missing queue delay leaves a dash inside the line, unlike a missing round trip, which
  // removes its line. The five lines are transport, output, latency, rates and injection cost.
  EXPECT_NE(lines[3].find("  •  queue p95 —  •  "), std::string::npos) << lines[3];
}

TEST(ConnectionStatus, InputSourceTextNamesTheComputer) {
  EXPECT_EQ(input_source_text("Mac"), "Mac’s mouse & keyboard");
}

// The window of test::column_harness.
constexpr std::string_view kWindow = "w";

// The inputs are captured by reference, so each change made below shows in the next frame. They
// start connected but with a control state that has no pointer line, which keeps the two
// conditions apart.
TEST(ConnectionStatus, StatusBodyShowsDetailsOnlyWhileConnected) {
  StatusBodyInputs inputs{.title = "Connected to Studio Mac",
                          .subtitle = "Mouse, keyboard and clipboard are ready",
                          .is_connected = true,
                          .control_state = ControlState::Disconnected,
                          .round_trip_ms = 4,
                          .realtime_active = true,
                          .motion = busy_motion()};
  test::UiHarness harness = test::column_harness(600, [&](Ui& ui) { draw_status_body(ui, inputs); });
  harness.frame(2);
  EXPECT_TRUE(harness.has(kWindow, inputs.title));
  EXPECT_TRUE(harness.has(kWindow, inputs.subtitle));
  EXPECT_EQ(harness.find(kWindow, kConnectionDetailsHeading).value, "closed");
  // The header keeps to its column (the toolkit lets its frame start a few points to the left),
  // as inside a card it must not reach the window's edge.
  EXPECT_LE(harness.find(kWindow, kConnectionDetailsHeading).rect.width(), 604);
  // The section starts closed, and its lines are not recorded until it is opened.
  EXPECT_FALSE(harness.has(kWindow, "Network round trip: 4 ms"));
  // Tries the line of every control state, so a wrong pointer line would be caught as well as an
  // unexpected one.
  for (ControlState state : core::kControlStates) {
    if (auto line = pointer_location_line(state)) {
      EXPECT_FALSE(harness.has(kWindow, *line));
    }
  }

  harness.click(kWindow, kConnectionDetailsHeading);
  for (const std::string& line : connection_detail_lines(4, true, inputs.motion)) {
    EXPECT_TRUE(harness.has(kWindow, line)) << line;
  }

  inputs.control_state = ControlState::Remote;
  harness.frame();
  EXPECT_TRUE(harness.has(kWindow, "The pointer is on the other computer."));

  // The control state stays Remote, so it is the lost connection alone that hides the pointer line
  // and the details. Title and subtitle do not depend on it.
  inputs.is_connected = false;
  harness.frame();
  EXPECT_FALSE(harness.has(kWindow, "The pointer is on the other computer."));
  EXPECT_FALSE(harness.has(kWindow, kConnectionDetailsHeading));
  EXPECT_TRUE(harness.has(kWindow, inputs.subtitle));
}

TEST(ConnectionStatus, DismissClearsTheNoticeAndLabelsShowTheirTexts) {
  std::optional<std::string> notice = "Your settings were saved.";
  test::UiHarness harness = test::column_harness(600, [&](Ui& ui) {
    // The button gets the optional itself and empties it on a click, so it may be drawn only while
    // a notice is there; the next frame then leaves it out.
    if (notice) notice_dismiss_button(ui, notice);
    pairing_code_label(ui, "482913");
    input_source_label(ui, "Desk PC");
    draw_push_through_hint(ui);
    draw_screens_card_hint(ui);
  });
  harness.frame(2);
  EXPECT_TRUE(harness.has(kWindow, "482913"));
  EXPECT_TRUE(harness.has(kWindow, "Desk PC’s mouse & keyboard"));
  EXPECT_TRUE(harness.has(kWindow, kPushThroughHint));
  EXPECT_TRUE(harness.has(kWindow, kScreensCardHint));
  harness.click(kWindow, kNoticeDismissLabel);
  EXPECT_EQ(notice, std::nullopt);
  harness.frame();
  EXPECT_FALSE(harness.has(kWindow, kNoticeDismissLabel));
}

}  // namespace
}  // namespace brindlepot::app
