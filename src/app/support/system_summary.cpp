/*
 * Turns a set of facts about the program, its link and its permissions into plain text with one
 * "head: value" line per fact. The Windows version is the one value fetched here, by running a
 * system command through the launcher in the facts; the rest is read from the facts as given.
 * Missing values become fixed words or empty text, so building the summary reports no error.
 */
#include "app/support/system_summary.h"

#include <array>
#include <string_view>

#include "core/base/app_version.h"
#include "core/base/named_choice.h"
#include "core/base/utf8.h"

namespace brindlepot::app {
namespace {

std::string_view connection_state_title(net::ConnectionState state) {
  static constexpr std::array<std::string_view, 7> kNames{"Idle",        "Listening", "Connecting", "Handshaking",
                                                          "Pairing",     "Connected", "Failed"};
  return core::name_in(kNames, state, "Idle");
}

std::string_view permission_kind_title(platform::PermissionKind kind) {
  static constexpr std::array<std::string_view, 3> kNames{"Accessibility", "InputMonitoring", "LowLevelHooks"};
  return core::name_in(kNames, kind, "LowLevelHooks");
}

std::string_view permission_state_title(platform::PermissionState state) {
  static constexpr std::array<std::string_view, 3> kNames{"Granted", "Denied", "Unknown"};
  return core::name_in(kNames, state, "Unknown");
}

}  // namespace

std::string windows_version_text(platform::ProcessLauncher& launcher) {
  const auto folder = launcher.system_folder();
  // An unknown system folder and a failed run both end in empty text, which the caller cannot tell
  // apart.
  if (!folder) return {};
  // The program runs elevated: a bare "cmd" would be looked for in the program's own and the
  // current folder before the system's.
  const std::string arguments[] = {"/C", "ver"};
  const auto output = launcher.run_and_capture(*folder / "cmd.exe", arguments);
  if (!output) return {};
  // `ver` prints line breaks around its text; trimming them keeps the version inside a single
  // summary line.
  return std::string(core::trim_white_space(core::utf8_lossy(*output)));
}

std::string system_summary(const SystemSummaryFacts& facts) {
  platform::ProcessLauncher* launcher = facts.process_launcher;
  // The launcher may be null. The version is then empty and the line below reads "Computer:
  // Windows PC (windows , x86_64)".
  const std::string version = launcher != nullptr ? windows_version_text(*launcher) : std::string();
  const net::LinkStatus& link = facts.link;
  std::string text;
  // Both views are copied into `text` before the call returns, so temporary strings can be passed
  // as arguments.
  const auto line = [&text](std::string_view head, std::string_view value) {
    text.append(head).append(value).push_back('\n');
  };
  line("Velnor ", core::kAppVersion);
  line("Computer: ", "Windows PC (windows " + version + ", x86_64)");
  line("State: ", facts.runtime_status);
  line("Link: ", connection_state_title(link.state));
  line("Other computer: ", link.peer_device_name.value_or("none"));
  // A measured 12 gives "Round trip: Some(12) ms", and no measurement gives "Round trip: None ms".
  line("Round trip: ", (link.round_trip_ms ? "Some(" + std::to_string(*link.round_trip_ms) + ")" : std::string("None")) + " ms");
  line("Safety pause: ", facts.pause_reason.value_or("none"));
  line("Setup complete: ", facts.setup_complete ? "true" : "false");
  // Writes a line per entry in the order given; an empty list adds nothing.
  for (const platform::PermissionStatus& permission : facts.permissions) {
    line("Permission " + std::string(permission_kind_title(permission.kind)) + ": ",
         permission_state_title(permission.state));
  }
  return text;
}

}  // namespace brindlepot::app
