#include "platform/permission_status.h"

#include <algorithm>

namespace brindlepot::platform {

std::string_view permission_kind_name(PermissionKind kind) {
  switch (kind) {
    case PermissionKind::Accessibility:
      return "accessibility";
    case PermissionKind::InputMonitoring:
      return "input_monitoring";
    case PermissionKind::LowLevelHooks:
      return "low_level_hooks";
  }
  return "low_level_hooks";
}

std::string_view permission_state_name(PermissionState state) {
  switch (state) {
    case PermissionState::Granted:
      return "granted";
    case PermissionState::Denied:
      return "denied";
    case PermissionState::Unknown:
      return "unknown";
  }
  return "unknown";
}

bool any_permission_denied(std::span<const PermissionStatus> report) {
  return std::ranges::any_of(report, [](const PermissionStatus& entry) { return entry.state == PermissionState::Denied; });
}

std::string_view hook_explanation() {
  static constexpr std::string_view kText =
      "Velnor could not install its low-level keyboard/mouse hooks.\n"
      "\n"
      "This normally means one of:\n"
      "  1. Another application is blocking hooks (some anti-cheat and endpoint\n"
      "     security products do this). Check its logs or exclusion list.\n"
      "  2. Velnor is running inside a restricted sandbox or as a service in\n"
      "     session 0, where there is no interactive desktop to hook.\n"
      "  3. The foreground application is running elevated. Velnor runs without\n"
      "     administrator rights on purpose, and Windows UIPI stops a normal process\n"
      "     from injecting input into elevated windows. Move focus to a normal\n"
      "     application, or start the elevated application with the same privilege\n"
      "     level as Velnor.\n"
      "\n"
      "Velnor never requires administrator rights. If you choose to run it\n"
      "elevated, understand that it will then be able to inject input into every\n"
      "application on the machine.";
  return kText;
}

}  // namespace brindlepot::platform
