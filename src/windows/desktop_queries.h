#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/display_metrics.h"
#include "platform/hooks/capture_switch.h"
#include "platform/permission_status.h"
#include "platform/platform_error.h"

// The few questions capture, injection and keyboard actions ask of Windows. Stateless; any thread
// may call them. Positions and sizes are physical pixels (the adapter makes the process
// per-monitor DPI aware).
namespace brindlepot::windows {

// The desktop receiving input is the normal one ("Default") and the calling thread's own; false on
// the lock screen, the secure attention screen and under an elevation prompt.
bool input_desktop_is_default();
// The rule behind it, over the two desktop names as read (none when unreadable): both read,
// exactly equal, and "default" whatever the ASCII case.
bool desktop_names_are_default(const std::optional<std::string>& input_desktop,
                               const std::optional<std::string>& thread_desktop);

platform::PlatformResult<platform::ScreenPoint> cursor_position();
// The primary display only; scale is the system DPI over 96.
platform::PlatformResult<platform::DisplayMetrics> display_metrics();
// A DPI of 0 (unreadable) counts as 96.
double dpi_scale(unsigned dpi);

// The permission report: one LowLevelHooks entry, Granted when a low-level keyboard hook can be
// installed (it is removed at once), carrying the hook explanation in both states.
std::vector<platform::PermissionStatus> probe_hook_permission();

// What switching capture on asks of Windows, with the system's failure texts.
platform::CaptureDesktop system_capture_desktop();

}  // namespace brindlepot::windows
