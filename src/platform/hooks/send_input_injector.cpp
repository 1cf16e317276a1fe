#include "platform/hooks/send_input_injector.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "core/base/log.h"
#include "platform/hooks/key_mapping.h"
#include "platform/hooks/keyboard_actions.h"

namespace brindlepot::platform {
namespace {

PlatformError cursor_unreadable() { return PlatformError::os("GetCursorPos failed"); }

// A target on the display; a non-number lands on 0, as the conversion to whole pixels gives.
double clamp_to_side(double coordinate, std::int32_t side) {
  if (std::isnan(coordinate)) return 0.0;
  return std::clamp(coordinate, 0.0, std::max(static_cast<double>(side) - 1.0, 0.0));
}

// The button's bit in `CaptureState::injected_buttons`.
std::uint32_t injected_button_bit(core::MouseButton button) { return 1U << static_cast<unsigned>(button); }

}  // namespace

SendInputInjector::SendInputInjector(CaptureState& state, std::shared_ptr<CaptureStats> stats,
                                     const core::Clock& clock, InjectionSystem system)
    : state_(state),
      stats_(std::move(stats)),
      clock_(clock),
      system_(std::move(system)),
      injector_state_(clock.now()) {}

PlatformResult<> SendInputInjector::send(std::span<const InputRecord> records) {
  if (system_.send_input(records) != records.size()) {
    CaptureStats::bump(stats_->injection_rejected);
    return std::unexpected(PlatformError::rejected(std::string(kSendInputBlockedText)));
  }
  return {};
}

PlatformResult<> SendInputInjector::perform_system_action(core::KeyboardAction action) {
  switch (action) {
    case core::KeyboardAction::BrightnessUp:
      return system_.step_brightness(true);
    case core::KeyboardAction::BrightnessDown:
      return system_.step_brightness(false);
    default:
      return std::unexpected(PlatformError::unsupported(std::string(keyboard_action_label(action))));
  }
}

PlatformResult<> SendInputInjector::type_text(std::string_view text) {
  const std::vector<InputRecord> records = text_records(text);
  for (std::size_t sent = 0; sent < records.size(); sent += kMaxRecordsPerBatch) {
    const std::size_t count = std::min(kMaxRecordsPerBatch, records.size() - sent);
    if (auto result = send(std::span(records).subspan(sent, count)); !result) return result;
  }
  return {};
}

bool SendInputInjector::input_desktop_available() { return system_.input_desktop_available(); }

PlatformResult<> SendInputInjector::move_pointer_by(double dx, double dy) {
  const std::optional<PixelPoint> cursor = system_.cursor();
  if (!cursor) return std::unexpected(cursor_unreadable());
  return move_pointer_to(cursor->x + dx, cursor->y + dy);
}

PlatformResult<> SendInputInjector::move_pointer_to(double x, double y) {
  const InjectionSystem::DisplaySize display = system_.primary_display_size();
  if (display.width <= 0 || display.height <= 0) {
    return std::unexpected(PlatformError::os("GetSystemMetrics returned no display"));
  }
  const ScreenPoint target{clamp_to_side(x, display.width), clamp_to_side(y, display.height)};
  const MouseRecord move{absolute_coordinate(target.x, display.width), absolute_coordinate(target.y, display.height),
                         0, kMouseMove | kMouseAbsolute};

  const std::optional<PixelPoint> cursor = system_.cursor();
  if (!cursor) return std::unexpected(cursor_unreadable());
  const ScreenPoint seen{static_cast<double>(cursor->x), static_cast<double>(cursor->y)};
  bool unconfirmed = false;
  {
    std::lock_guard lock(injector_state_.mutex);
    unconfirmed = injector_state_.confirmation.observe(clock_.now() - injector_state_.start, seen, target);
  }

  const std::array<InputRecord, 1> records{move};
  if (auto sent = send(records); !sent) return sent;

  const PixelPoint pixel{to_pixel(target.x), to_pixel(target.y)};
  const InjectionStallVerdict verdict = note_injected_move(state_);
  if (unconfirmed || verdict == InjectionStallVerdict::Stalled) {
    if (auto recovered = recover(pixel); !recovered) return recovered;
  } else if (verdict == InjectionStallVerdict::Resumed) {
    CaptureStats::bump(stats_->injection_recovered);
    core::log::info(kImpLogTarget, "Windows resumed applying injected pointer movement");
  }
  state_.last_position.store(pixel);
  state_.position_known.store(true);
  return {};
}

PlatformResult<> SendInputInjector::recover(PixelPoint target) {
  CaptureStats::bump(stats_->injection_unconfirmed);
  const auto unconfirmed = [] { return std::unexpected(PlatformError::rejected(std::string(kMotionUnconfirmedText))); };
  if (state_.injected_buttons.load() != 0) {
    CaptureStats::bump(stats_->injection_drag_blocked);
    return unconfirmed();
  }
  const bool placed = system_.set_cursor(target);
  const std::optional<PixelPoint> landed = placed ? system_.cursor() : std::nullopt;
  const auto off_by = [](std::int32_t a, std::int32_t b) { return std::abs(static_cast<std::int64_t>(a) - b); };
  if (!landed || off_by(landed->x, target.x) >= 3 || off_by(landed->y, target.y) >= 3) {
    CaptureStats::bump(stats_->injection_fallback_failed);
    return unconfirmed();
  }
  CaptureStats::bump(stats_->injection_fallback);
  std::lock_guard lock(injector_state_.mutex);
  injector_state_.confirmation.reset();
  return {};
}

PlatformResult<> SendInputInjector::mouse_button(core::MouseButton button, bool pressed) {
  const std::array<InputRecord, 1> records{button_record(button, pressed)};
  if (auto sent = send(records); !sent) return sent;
  if (pressed) {
    state_.injected_buttons.fetch_or(injected_button_bit(button));
  } else {
    state_.injected_buttons.fetch_and(~injected_button_bit(button));
  }
  return {};
}

PlatformResult<> SendInputInjector::scroll(double dx, double dy) {
  const std::vector<InputRecord> records = wheel_records(dx, dy);
  if (records.empty()) return {};
  return send(records);
}

PlatformResult<> SendInputInjector::key(core::KeyCode key, bool pressed) {
  const std::optional<VirtualKey> virtual_key = key_to_virtual_key(key);
  if (!virtual_key) {
    CaptureStats::bump(stats_->peer_input_unmapped);
    core::log::debug(kImpLogTarget, "no Windows mapping for a peer key; dropped", {{"key", key.debug()}});
    return {};
  }
  std::uint32_t flags = virtual_key->extended ? kKeyExtended : 0;
  if (!pressed) flags |= kKeyUp;
  const std::array<InputRecord, 1> records{KeyboardRecord{virtual_key->code, 0, flags}};
  if (auto sent = send(records); !sent) return sent;
  CaptureStats::bump(stats_->peer_input_injected);
  return {};
}

PlatformResult<ScreenPoint> SendInputInjector::cursor_position() { return system_.cursor_position(); }

PlatformResult<DisplayMetrics> SendInputInjector::display_metrics() { return system_.display_metrics(); }

}  // namespace brindlepot::platform
