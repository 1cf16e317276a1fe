#include "platform/permission_status.h"

#include <algorithm>
#include <array>

#include "core/base/named_choice.h"

namespace brindlepot::platform {

std::string_view permission_kind_name(PermissionKind kind) {
  static constexpr std::array<std::string_view, 3> kNames{"accessibility", "input_monitoring", "low_level_hooks"};
  return core::name_in(kNames, kind, "low_level_hooks");
}

std::string_view permission_state_name(PermissionState state) {
  static constexpr std::array<std::string_view, 3> kNames{"granted", "denied", "unknown"};
  return core::name_in(kNames, state, "unknown");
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
