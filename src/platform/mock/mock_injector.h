#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/base/bounded_series.h"
#include "platform/input_injector.h"
#include "platform/mock/mock_desktop.h"

namespace brindlepot::platform {

// The injector operations that produce input or run something, as the mock records them.
struct SystemActionCall {
  core::KeyboardAction action;
  bool operator==(const SystemActionCall&) const = default;
};
struct OpenCalculatorCall {
  bool operator==(const OpenCalculatorCall&) const = default;
};
struct TypeTextCall {
  std::string text;
  bool operator==(const TypeTextCall&) const = default;
};
struct MovePointerByCall {
  double dx;
  double dy;
  bool operator==(const MovePointerByCall&) const = default;
};
struct MovePointerToCall {
  double x;
  double y;
  bool operator==(const MovePointerToCall&) const = default;
};
struct MouseButtonCall {
  core::MouseButton button;
  bool pressed;
  bool operator==(const MouseButtonCall&) const = default;
};
struct ScrollCall {
  double dx;
  double dy;
  bool operator==(const ScrollCall&) const = default;
};
struct KeyCall {
  core::KeyCode key;
  bool pressed;
  bool operator==(const KeyCall&) const = default;
};

using InjectorCall = std::variant<SystemActionCall, OpenCalculatorCall, TypeTextCall, MovePointerByCall,
                                  MovePointerToCall, MouseButtonCall, ScrollCall, KeyCall>;

std::ostream& operator<<(std::ostream& out, const InjectorCall& call);

// One attempted call and how it ended.
struct RecordedCall {
  InjectorCall call;
  std::optional<PlatformError> error;
  bool operator==(const RecordedCall&) const = default;
};

using CallMatcher = std::function<bool(const InjectorCall&)>;

// Matches key calls of `key`, presses and releases or only the given direction.
CallMatcher key_call(core::KeyCode key, std::optional<bool> pressed = std::nullopt);

// The mock's InputInjector. Records the input-producing calls in order (the queries
// cursor_position, display_metrics and input_desktop_available are answered, not recorded),
// moves the virtual cursor, tracks injected buttons and keeps the injection counters; any call can
// be told to fail. Shared handles of it outlive the adapter.
//
// The program's mock computer injects for as long as it runs (a pointer played out at 120 moves a
// second), so only the newest calls are kept and the oldest are dropped; `dropped_calls` tells a
// reader where the kept ones start.
class MockInjector final : public InputInjector {
 public:
  static constexpr std::size_t kKeptCalls = 4096;

  explicit MockInjector(std::shared_ptr<MockDesktop> desktop);

  // Succeeds (nothing on the virtual computer to step or show).
  PlatformResult<> perform_system_action(core::KeyboardAction action) override;
  // Recorded, then answers the default Unsupported("Calculator"), as the Windows injector does.
  PlatformResult<> open_calculator() override;
  PlatformResult<> type_text(std::string_view text) override;
  bool input_desktop_available() override;
  PlatformResult<> move_pointer_by(double dx, double dy) override;
  // The target is kept on the display, and the cursor lands on its whole pixel.
  PlatformResult<> move_pointer_to(double x, double y) override;
  PlatformResult<> mouse_button(core::MouseButton button, bool pressed) override;
  PlatformResult<> scroll(double dx, double dy) override;
  // A key without a Windows key counts peer_input_unmapped and succeeds; others count
  // peer_input_injected.
  PlatformResult<> key(core::KeyCode key, bool pressed) override;
  PlatformResult<ScreenPoint> cursor_position() override;
  PlatformResult<DisplayMetrics> display_metrics() override;

  // The next `times` calls that `matches` accepts (every one when none) fail with `error`; they
  // are still recorded, with the error, and change nothing else. Rules are tried in the order
  // they were added. Rejected failures count injection_rejected, as refused injections do.
  void fail_when(CallMatcher matches, PlatformError error, std::optional<std::size_t> times = std::nullopt);
  // The next call, whatever it is, fails with `error`.
  void fail_next(PlatformError error);
  void clear_failures();

  // The kept calls, oldest first.
  std::vector<RecordedCall> log() const;
  // The calls alone, failed ones included.
  std::vector<InjectorCall> calls() const;
  // Only the key calls, in order.
  std::vector<KeyCall> key_calls() const;
  // Calls recorded and no longer kept: the first kept call is the call of this number (from 0).
  std::uint64_t dropped_calls() const;
  void clear_log();

 private:
  struct Rule {
    CallMatcher matches;
    PlatformError error;
    std::optional<std::size_t> remaining;
  };

  // Records the call; the error of the first rule that takes it, if any.
  std::optional<PlatformError> record(InjectorCall call);
  // Records the call with the error it ended with.
  void amend_last(const PlatformError& error);

  std::shared_ptr<MockDesktop> desktop_;
  mutable std::mutex mutex_;
  core::BoundedSeries<RecordedCall> log_{kKeptCalls};
  std::uint64_t dropped_ = 0;
  std::vector<Rule> rules_;
};

}  // namespace brindlepot::platform
