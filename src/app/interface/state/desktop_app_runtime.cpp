#include "app/interface/state/desktop_app.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "app/interface/kit/window_shell.h"
#include "app/paths/config_folder.h"

namespace brindlepot::app {

void DesktopApp::run_pending_start() {
  if (!start_pending || !agreement_accepted) return;
  start_pending = false;
  start_discovery();
  start_runtime();
}

void DesktopApp::quit(WindowFrame& frame) {
  quitting = true;
  stop_runtime();
  stop_discovery();
  frame.send(ViewportCommand::close());
}

void DesktopApp::start_runtime() {
  std::optional<std::string> kept_pause = pause_reason;
  stop_runtime();
  pause_reason = std::move(kept_pause);

  if (!agreement_accepted) {
    notice = std::string(kAcceptAgreementNotice);
    return;
  }
  if (!settings) return;

  core::Config copy = settings->clone();
  runtime_status = RuntimeStatus::Starting;
  notice.reset();
  runtime_started_at = clock->now();

  auto handle = runtime_starter(std::move(copy), pending_route, pause_reason, config_folder(), runtime_parts());
  if (!handle) {
    std::fprintf(stderr, "start desktop runtime thread: %s\n", handle.error().message().c_str());
    std::abort();
  }
  runtime.emplace(std::move(*handle));
}

void DesktopApp::stop_runtime() {
  if (pairing_prompt) {
    pairing_prompt->refuse();
    pairing_prompt.reset();
  }
  runtime.reset();
  runtime_status = RuntimeStatus::Stopped;
  link_status = net::LinkStatus{};
  pointer_state = core::ControlState::Disconnected;
  pause_reason.reset();
}

}  // namespace brindlepot::app
