#pragma once

// The plain-text description of this copy and its state that feedback carries and the
// diagnostics archive begins with. Built anew on every request.
#include <string>

#include "platform/process_launcher.h"

namespace brindlepot::app {

struct DesktopApp;

// "Velnor <version>", the computer with its Windows version, the runtime and link states, the
// other computer, the round trip, the safety pause, the setup flag and one line per permission,
// each ending in a line feed. Runs the version query, so it blocks while that runs.
std::string system_summary(const DesktopApp& app);

// The Windows version banner: the system folder's cmd.exe run with "/C" and "ver", its output
// decoded as UTF-8 (invalid bytes replaced) and trimmed. Empty when there is no system folder (off
// Windows) or the interpreter cannot be run.
std::string windows_version_text(platform::ProcessLauncher& launcher);

}  // namespace brindlepot::app
