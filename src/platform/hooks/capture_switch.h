#pragma once

#include <functional>

#include "platform/capture_stats.h"
#include "platform/display_metrics.h"
#include "platform/hooks/capture_state.h"
#include "platform/platform_error.h"

namespace brindlepot::platform {

// What switching capture on asks of the system. Each back-end supplies its own, with its own
// failure texts.
struct CaptureDesktop {
  // The desktop receiving input is the normal one (not the lock screen or an elevation prompt).
  std::function<bool()> input_desktop_is_default;
  std::function<PlatformResult<PixelPoint>()> cursor;
  std::function<PlatformResult<DisplayMetrics>()> display;
  // Parks the cursor where motion is measured from while capturing without raw input.
  std::function<PlatformResult<>(PixelPoint)> park_cursor;
};

inline constexpr std::string_view kDesktopLockedText = "Windows is locked or showing a protected screen";

// set_capture of every back-end over its capture state. Off gives local input back (the cursor
// stays). On arms the safety lease and hides local input, parking the cursor mid-display unless
// raw input reports motion. The stats' `suppressing` flag reads true only once switching on
// succeeded: the motion trace shows it as "local input is suppressed right now", so every
// failure clears it, and a failure leaves no lease behind to expire later.
PlatformResult<> switch_capture(CaptureState& state, CaptureStats& stats, bool on, const CaptureDesktop& desktop);

// The last step of stop, once the hooks are gone: nothing captures, raw input is off, and the
// hook counters and held keys are forgotten so the next start begins afresh.
void forget_hook_state(CaptureState& state);

}  // namespace brindlepot::platform
