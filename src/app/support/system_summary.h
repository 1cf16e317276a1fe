#pragma once

// The plain-text description of this copy and its state that feedback carries and the
// diagnostics archive begins with. Built anew on every request.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/link/link_status.h"
#include "platform/permission_status.h"
#include "platform/process_launcher.h"

namespace brindlepot::app {

// What the summary describes, taken from the interface's state when it is asked for.
struct SystemSummaryFacts {
  platform::ProcessLauncher* process_launcher = nullptr;
  std::string_view runtime_status;
  net::LinkStatus link;
  std::optional<std::string> pause_reason;
  bool setup_complete = false;
  std::vector<platform::PermissionStatus> permissions;
};

// "Velnor <version>", the computer with its Windows version, the runtime and link states, the
// other computer, the round trip, the safety pause, the setup flag and one line per permission,
// each ending in a line feed. Runs the version query, so it blocks while that runs.
std::string system_summary(const SystemSummaryFacts& facts);

// The Windows version banner: the system folder's cmd.exe run with "/C" and "ver", its output
// decoded as UTF-8 (invalid bytes replaced) and trimmed. Empty when there is no system folder (off
// Windows) or the interpreter cannot be run.
std::string windows_version_text(platform::ProcessLauncher& launcher);

}  // namespace brindlepot::app
