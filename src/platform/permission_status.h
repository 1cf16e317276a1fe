#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace brindlepot::platform {

enum class PermissionKind : std::uint8_t { Accessibility, InputMonitoring, LowLevelHooks };
enum class PermissionState : std::uint8_t { Granted, Denied, Unknown };

// One entry of the permission report.
struct PermissionStatus {
  PermissionKind kind = PermissionKind::LowLevelHooks;
  PermissionState state = PermissionState::Unknown;
  std::string explanation;

  bool operator==(const PermissionStatus&) const = default;
};

// "accessibility", "input_monitoring", "low_level_hooks": the names the start failure lists.
std::string_view permission_kind_name(PermissionKind kind);
// "granted", "denied", "unknown".
std::string_view permission_state_name(PermissionState state);

// True when some entry is Denied: the runtime refuses to start then.
bool any_permission_denied(std::span<const PermissionStatus> report);

// Why the low-level keyboard and mouse hooks could not be installed, for the user. Shown in the
// permission report and when capture cannot start.
std::string_view hook_explanation();

}  // namespace brindlepot::platform
