#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>

#include "core/base/clock.h"
#include "platform/capture_stats.h"
#include "platform/hooks/capture_state.h"
#include "platform/hooks/input_records.h"
#include "platform/hooks/pointer_confirmation.h"
#include "platform/input_injector.h"

namespace brindlepot::platform {

// What the injector asks of Windows. The Win32 back-end supplies the real calls; tests supply
// fakes to show what the system never does under Wine (refusing SendInput, dropping motion).
struct InjectionSystem {
  struct DisplaySize {
    std::int32_t width = 0;
    std::int32_t height = 0;
  };

  // SendInput of the records in one call: how many the system accepted.
  std::function<std::size_t(std::span<const InputRecord>)> send_input;
  // The primary display's size as GetSystemMetrics reports it (0 or less: no display).
  std::function<DisplaySize()> primary_display_size;
  // GetCursorPos; none when it fails.
  std::function<std::optional<PixelPoint>()> cursor;
  // SetCursorPos; false when it fails.
  std::function<bool(PixelPoint)> set_cursor;
  std::function<bool()> input_desktop_available;
  std::function<PlatformResult<ScreenPoint>()> cursor_position;
  std::function<PlatformResult<DisplayMetrics>()> display_metrics;
  // One step of the built-in display's brightness, up or down.
  std::function<PlatformResult<>(bool up)> step_brightness;
};

inline constexpr std::string_view kSendInputBlockedText =
    "SendInput was blocked. The foreground application is probably running elevated; Windows UIPI stops a "
    "normal process from injecting input into it.";
inline constexpr std::string_view kMotionUnconfirmedText =
    "Windows has not confirmed pointer movement. Velnor will pause sharing if bounded recovery fails.";

// What the injector remembers between moves: the cursor evidence, timed from `start`. Its lock is
// held only for one observation or reset, never across SendInput.
struct InjectorState {
  explicit InjectorState(core::Instant started) : start(started) {}
  std::mutex mutex;
  PointerConfirmation confirmation;
  const core::Instant start;
};

// The Windows InputInjector, over SendInput. It keeps the capture state's `last_position`,
// `position_known` and `injected_buttons` current and the injection counters in `stats`.
//
// Pointer motion is confirmed two ways (the cursor read before each move, and the mouse hook's
// count of marked moves); unconfirmed motion is completed by placing the cursor directly, unless
// an injected button is held, where that would break a drag. Any thread may call any operation.
class SendInputInjector final : public InputInjector {
 public:
  // `state`, `clock` and whatever `system` refers to must outlive the injector.
  SendInputInjector(CaptureState& state, std::shared_ptr<CaptureStats> stats, const core::Clock& clock,
                    InjectionSystem system);

  // The brightness actions step the built-in display; every other one is Unsupported with its label.
  PlatformResult<> perform_system_action(core::KeyboardAction action) override;
  PlatformResult<> type_text(std::string_view text) override;
  bool input_desktop_available() override;
  PlatformResult<> move_pointer_by(double dx, double dy) override;
  PlatformResult<> move_pointer_to(double x, double y) override;
  PlatformResult<> mouse_button(core::MouseButton button, bool pressed) override;
  PlatformResult<> scroll(double dx, double dy) override;
  // A key without a Windows virtual key is counted, logged at debug level and dropped (success).
  PlatformResult<> key(core::KeyCode key, bool pressed) override;
  PlatformResult<ScreenPoint> cursor_position() override;
  PlatformResult<DisplayMetrics> display_metrics() override;

 private:
  // Sends the records in one call; fewer accepted than sent is the SendInput text.
  PlatformResult<> send(std::span<const InputRecord> records);
  // The direct placement of an unconfirmed move.
  PlatformResult<> recover(PixelPoint target);

  CaptureState& state_;
  std::shared_ptr<CaptureStats> stats_;
  const core::Clock& clock_;
  InjectionSystem system_;
  InjectorState injector_state_;
};

}  // namespace brindlepot::platform
