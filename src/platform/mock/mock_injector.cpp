#include "platform/mock/mock_injector.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "core/base/debug_text.h"
#include "core/base/overloaded.h"
#include "platform/hooks/key_mapping.h"

namespace brindlepot::platform {

std::ostream& operator<<(std::ostream& out, const InjectorCall& call) {
  return out << std::visit(
             core::Overloaded{
                 [](const SystemActionCall& c) { return fmt::format("SystemAction({})", core::variant_name(c.action)); },
                 [](const OpenCalculatorCall&) { return std::string("OpenCalculator"); },
                 [](const TypeTextCall& c) { return fmt::format("TypeText({})", core::debug_quoted(c.text)); },
                 [](const MovePointerByCall& c) { return fmt::format("MovePointerBy({}, {})", c.dx, c.dy); },
                 [](const MovePointerToCall& c) { return fmt::format("MovePointerTo({}, {})", c.x, c.y); },
                 [](const MouseButtonCall& c) {
                   return fmt::format("MouseButton({}, {})", core::variant_name(c.button), c.pressed ? "down" : "up");
                 },
                 [](const ScrollCall& c) { return fmt::format("Scroll({}, {})", c.dx, c.dy); },
                 [](const KeyCall& c) { return fmt::format("Key({}, {})", c.key.debug(), c.pressed ? "down" : "up"); },
             },
             call);
}

CallMatcher key_call(core::KeyCode key, std::optional<bool> pressed) {
  return [key, pressed](const InjectorCall& call) {
    const auto* k = std::get_if<KeyCall>(&call);
    return k != nullptr && k->key == key && (!pressed || k->pressed == *pressed);
  };
}

MockInjector::MockInjector(std::shared_ptr<MockDesktop> desktop) : desktop_(std::move(desktop)) {}

std::optional<PlatformError> MockInjector::record(InjectorCall call) {
  std::lock_guard lock(mutex_);
  std::optional<PlatformError> error;
  for (auto it = rules_.begin(); it != rules_.end(); ++it) {
    if (!it->matches(call)) continue;
    error = it->error;
    if (it->remaining && --*it->remaining == 0) rules_.erase(it);
    break;
  }
  if (error && error->kind() == PlatformError::Kind::Rejected) {
    CaptureStats::bump(desktop_->stats()->injection_rejected);
  }
  if (log_.size() == log_.capacity()) ++dropped_;
  log_.push_back(RecordedCall{std::move(call), error});
  return error;
}

void MockInjector::amend_last(const PlatformError& error) {
  std::lock_guard lock(mutex_);
  if (!log_.empty()) log_.back().error = error;
}

PlatformResult<> MockInjector::perform_system_action(core::KeyboardAction action) {
  if (auto error = record(SystemActionCall{action})) return std::unexpected(std::move(*error));
  return {};
}

PlatformResult<> MockInjector::open_calculator() {
  if (auto error = record(OpenCalculatorCall{})) return std::unexpected(std::move(*error));
  auto result = InputInjector::open_calculator();
  if (!result) amend_last(result.error());
  return result;
}

PlatformResult<> MockInjector::type_text(std::string_view text) {
  if (auto error = record(TypeTextCall{std::string(text)})) return std::unexpected(std::move(*error));
  return {};
}

bool MockInjector::input_desktop_available() { return desktop_->desktop_available(); }

PlatformResult<> MockInjector::move_pointer_by(double dx, double dy) {
  if (auto error = record(MovePointerByCall{dx, dy})) return std::unexpected(std::move(*error));
  auto cursor = desktop_->cursor_position();
  if (!cursor) {
    amend_last(cursor.error());
    return std::unexpected(std::move(cursor.error()));
  }
  auto display = desktop_->display_metrics();
  if (!display) {
    amend_last(display.error());
    return std::unexpected(std::move(display.error()));
  }
  const double x = std::clamp(cursor->x + dx, 0.0, std::max(display->width - 1.0, 0.0));
  const double y = std::clamp(cursor->y + dy, 0.0, std::max(display->height - 1.0, 0.0));
  const PixelPoint target{to_pixel(x), to_pixel(y)};
  desktop_->place_cursor(target);
  desktop_->state().last_position.store(target);
  desktop_->state().position_known.store(true);
  return {};
}

PlatformResult<> MockInjector::move_pointer_to(double x, double y) {
  if (auto error = record(MovePointerToCall{x, y})) return std::unexpected(std::move(*error));
  auto display = desktop_->display_metrics();
  if (!display) {
    amend_last(display.error());
    return std::unexpected(std::move(display.error()));
  }
  // A NaN target lands on 0, as the conversion to whole pixels gives.
  const double tx = std::isnan(x) ? 0.0 : std::clamp(x, 0.0, std::max(display->width - 1.0, 0.0));
  const double ty = std::isnan(y) ? 0.0 : std::clamp(y, 0.0, std::max(display->height - 1.0, 0.0));
  const PixelPoint target{to_pixel(tx), to_pixel(ty)};
  desktop_->place_cursor(target);
  desktop_->state().last_position.store(target);
  desktop_->state().position_known.store(true);
  return {};
}

PlatformResult<> MockInjector::mouse_button(core::MouseButton button, bool pressed) {
  if (auto error = record(MouseButtonCall{button, pressed})) return std::unexpected(std::move(*error));
  const std::uint32_t bit = 1U << static_cast<unsigned>(button);
  auto& buttons = desktop_->state().injected_buttons;
  if (pressed) {
    buttons.fetch_or(bit);
  } else {
    buttons.fetch_and(~bit);
  }
  return {};
}

PlatformResult<> MockInjector::scroll(double dx, double dy) {
  if (auto error = record(ScrollCall{dx, dy})) return std::unexpected(std::move(*error));
  return {};
}

PlatformResult<> MockInjector::key(core::KeyCode key, bool pressed) {
  if (auto error = record(KeyCall{key, pressed})) return std::unexpected(std::move(*error));
  if (!key_to_virtual_key(key)) {
    CaptureStats::bump(desktop_->stats()->peer_input_unmapped);
    return {};
  }
  CaptureStats::bump(desktop_->stats()->peer_input_injected);
  return {};
}

PlatformResult<ScreenPoint> MockInjector::cursor_position() { return desktop_->cursor_position(); }

PlatformResult<DisplayMetrics> MockInjector::display_metrics() { return desktop_->display_metrics(); }

void MockInjector::fail_when(CallMatcher matches, PlatformError error, std::optional<std::size_t> times) {
  if (times && *times == 0) return;
  std::lock_guard lock(mutex_);
  rules_.push_back(Rule{std::move(matches), std::move(error), times});
}

void MockInjector::fail_next(PlatformError error) {
  fail_when([](const InjectorCall&) { return true; }, std::move(error), 1);
}

void MockInjector::clear_failures() {
  std::lock_guard lock(mutex_);
  rules_.clear();
}

std::vector<RecordedCall> MockInjector::log() const {
  std::lock_guard lock(mutex_);
  std::vector<RecordedCall> out;
  out.reserve(log_.size());
  log_.for_each([&](const RecordedCall& entry) { out.push_back(entry); });
  return out;
}

std::vector<InjectorCall> MockInjector::calls() const {
  std::lock_guard lock(mutex_);
  std::vector<InjectorCall> out;
  out.reserve(log_.size());
  log_.for_each([&](const RecordedCall& entry) { out.push_back(entry.call); });
  return out;
}

std::vector<KeyCall> MockInjector::key_calls() const {
  std::lock_guard lock(mutex_);
  std::vector<KeyCall> out;
  log_.for_each([&](const RecordedCall& entry) {
    if (const auto* k = std::get_if<KeyCall>(&entry.call)) out.push_back(*k);
  });
  return out;
}

std::uint64_t MockInjector::dropped_calls() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

void MockInjector::clear_log() {
  std::lock_guard lock(mutex_);
  log_.clear();
  dropped_ = 0;
}

}  // namespace brindlepot::platform
