#pragma once

#include "platform/platform_test_control.h"

namespace brindlepot::windows {

// The test driver's hand on Windows: `input` sends SendInput mouse records without the injection
// marker, so the hooks and raw input take them for the user's; `injector` reads the process's
// capture counters and the cursor. The clipboard is the system's (under Wine bridged to X) and
// the hooks' permission cannot be changed from here.
class WindowsTestControl final : public platform::PlatformTestControl {
 public:
  Answer input(const nlohmann::json& request) override;
  Answer injector() override;
  Answer clipboard(const nlohmann::json& request) override;
  Answer permission(const nlohmann::json& request) override;
};

}  // namespace brindlepot::windows
