/*
 * Turns link and pointer state into wording, and draws that wording with the small controls around
 * it. The text functions need no interface object and leave out what has no value; the drawing
 * functions place their results. draw_status_body ties them together: title and subtitle in any
 * state, then the pointer line and the folding details once connected. No state is kept here, so
 * presses are reported through optionals owned by the caller.
 */
#include "app/interface/widgets/connection_status.h"

#include <fmt/format.h>

#include <algorithm>

#include "app/interface/art/pixel_sprite.h"
#include "app/interface/kit/interface_palette.h"
#include "app/interface/kit/ui.h"
#include "app/interface/widgets/interface_elements.h"

namespace brindlepot::app {

// Both transitions share one text, whichever way the pointer is going. There is no default case;
// the final return gives a value outside the list the same empty result as Disconnected.
std::optional<std::string_view> pointer_location_line(core::ControlState state) {
  switch (state) {
    case core::ControlState::Local:
      return "The pointer is on this computer.";
    case core::ControlState::TransitioningToRemote:
    case core::ControlState::TransitioningToLocal:
      return "The pointer is switching screens…";
    case core::ControlState::Remote:
      return "The pointer is on the other computer.";
    case core::ControlState::EmergencyReleased:
      return "Emergency return is active on this computer.";
    case core::ControlState::Disconnected:
      return std::nullopt;
  }
  return std::nullopt;
}

// Two to six lines result: the two about pointer transport and output are unconditional, the
// others depend on their figures being there.
std::vector<std::string> connection_detail_lines(std::optional<std::uint64_t> round_trip_ms, bool realtime_active,
                                                 const core::MotionStats& motion) {
  std::vector<std::string> lines;
  if (round_trip_ms) lines.push_back(fmt::format("Network round trip: {} ms", *round_trip_ms));
  lines.emplace_back(realtime_active ? "Pointer transport: real-time QUIC" : "Pointer transport: reliable fallback");
  lines.emplace_back("Pointer output: dedicated 120 Hz • network de-jitter buffer");
  // One line carries both figures, so either one missing drops the whole line.
  if (motion.latency && motion.arrival_jitter) {
    lines.push_back(fmt::format("Input latency p50 {:.1f} / p95 {:.1f} ms  •  jitter p50 {:.1f} / p95 {:.1f} ms",
                                motion.latency->p50_ms, motion.latency->p95_ms, motion.arrival_jitter->p50_ms,
                                motion.arrival_jitter->p95_ms));
  }
  // The rates appear once anything was captured here or has arrived, so a side that only sends or
  // only receives still shows them.
  if (motion.captured != 0 || motion.arrived != 0) {
    // A missing queue delay becomes a dash inside the line, since the other figures are still
    // worth showing.
    const std::string queue = motion.queue_delay ? fmt::format("{:.1f} ms", motion.queue_delay->p95_ms) : "—";
    lines.push_back(fmt::format(
        "Capture {:.0f} Hz  •  send {:.0f} Hz  •  arrival {:.0f} Hz  •  inject {:.0f} Hz  •  queue p95 {}  •  "
        "coalesced {:.1f}%  •  stale {}",
        motion.capture_hz, motion.send_hz, motion.arrival_hz, motion.injection_hz, queue, motion.coalescing_percent,
        motion.stale_events));
    // Nested on purpose: the injection cost shows only beneath the rates, even if it was measured.
    if (motion.injection_duration) {
      lines.push_back(fmt::format("OS injection cost p50 {:.2f} / p95 {:.2f} ms", motion.injection_duration->p50_ms,
                                  motion.injection_duration->p95_ms));
    }
  }
  return lines;
}

std::string input_source_text(std::string_view computer_word) {
  return fmt::format("{}’s mouse & keyboard", computer_word);
}

void draw_status_body(Ui& ui, const StatusBodyInputs& inputs) {
  ui.styled_text(inputs.title, {19, palette::kTitleText});
  ui.styled_text(inputs.subtitle, {kDefaultFontSize, palette::kBodyText});
  // Without a connection the pointer state and the link figures are ignored, so the caller may
  // fill them in regardless.
  if (!inputs.is_connected) return;
  // The link can be connected while the control state is still Disconnected; then there is no
  // pointer line.
  if (const auto line = pointer_location_line(inputs.control_state))
    ui.styled_text(*line, {kDefaultFontSize, palette::kAccent});
  // The detail lines are formatted only when the section reports itself open, so a closed one
  // costs no formatting.
  if (ui.collapsing(kConnectionDetailsHeading)) {
    draw_connection_details(ui, inputs.round_trip_ms, inputs.realtime_active, inputs.motion);
  }
}

void draw_connection_details(Ui& ui, std::optional<std::uint64_t> round_trip_ms, bool realtime_active,
                             const core::MotionStats& motion) {
  for (const std::string& line : connection_detail_lines(round_trip_ms, realtime_active, motion))
    ui.styled_text(line, TextStyle());
}

void connect_button(Ui& ui, const net::DiscoveredPeer& peer, std::optional<net::DiscoveredPeer>& pending_request) {
  // Every found computer has its own "Connect"; the toolkit tells them apart by device id.
  ui.push_id(peer.beacon.device_id);
  // Without a press the request is left as it was, so one button in a list does not wipe out the
  // press of another.
  if (primary_button(ui, kConnectLabel)) pending_request = peer;
  ui.pop_id();
}

// The caller's optional is emptied at once, within the same frame. Code that reads the notice
// after this call has to test it again.
void notice_dismiss_button(Ui& ui, std::optional<std::string>& notice) {
  if (ui.styled_button(kNoticeDismissLabel, ButtonStyle({kDefaultFontSize, palette::kBodyText, false}, {}, 0)))
    notice.reset();
}

void draw_push_through_hint(Ui& ui) {
  const float width = ui.text_size(kPushThroughHint, kDefaultFontSize).x;
  // The shift right-aligns the hint: 600 available and a text of 250 give 350. A hint wider than
  // the line starts at its left edge.
  ui.space_x(std::max(ui.available_width() - width, 0.0F));
  ui.styled_text(kPushThroughHint, {kDefaultFontSize, palette::kBodyText, false});
}

void draw_screens_card_hint(Ui& ui) {
  constexpr float kSize = 13;
  // Measured at the size it is drawn in; with two different sizes the centring would be off.
  const float width = ui.text_size(kScreensCardHint, kSize).x;
  // A hint that fits on one line is centred; a longer one wraps across the whole width.
  const float available = ui.available_width();
  if (width < available) ui.space_x((available - width) / 2);
  ui.styled_text(kScreensCardHint, {kSize, palette::kBodyText});
}

void pairing_code_label(Ui& ui, std::string_view code) {
  // One style serves both measuring and drawing, because font family and size decide the width
  // that the centring uses.
  constexpr TextStyle kCodeStyle{40, palette::kAccent, false, FontFamily::Monospace, true};
  const float width = ui.text_size(code, kCodeStyle).x;
  const float available = ui.available_width();
  if (width < available) ui.space_x((available - width) / 2);
  ui.styled_text(code, kCodeStyle);
}

void input_source_label(Ui& ui, std::string_view computer_word) {
  // The sprite is painted from the corner of the room claimed for it. Room and scale belong
  // together: 36 by 42 goes with scale 2, and 60 by 30 with 1.5 below, so a new scale needs a new
  // size.
  const Rect mouse = ui.allocate("input-source-mouse", {36, 42});
  ui.paint(paint_pixel_sprite(mouse.min.x, mouse.min.y, PixelSprite::Mouse, 2, 1));
  ui.same_line();
  const Rect keyboard = ui.allocate("input-source-keyboard", {60, 30});
  ui.paint(paint_pixel_sprite(keyboard.min.x, keyboard.min.y, PixelSprite::Keyboard, 1.5F, 1));
  ui.same_line();
  ui.styled_text(input_source_text(computer_word), {kDefaultFontSize, palette::kTitleText});
}

}  // namespace brindlepot::app
