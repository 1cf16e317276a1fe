#pragma once

// Stands in for the runtime thread of a DesktopApp: each start is recorded and gets a handle
// without a thread whose far ends the test keeps, to read the interface's commands and post the
// runtime's events.
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "app/interface/state/desktop_app.h"

namespace brindlepot::test {

class ScriptedRuntime {
 public:
  struct Start {
    core::Config settings;
    std::optional<app::PendingRoute> pending_route;
    std::optional<std::string> pause_reason;
    std::expected<std::filesystem::path, app::AppError> config_folder;
  };

  // Installs itself as `app`'s runtime starter.
  explicit ScriptedRuntime(app::DesktopApp& app) : state_(std::make_shared<State>()) {
    app.runtime_starter = [state = state_](core::Config settings, std::optional<app::PendingRoute> pending_route,
                                           std::optional<std::string> pause_reason,
                                           std::expected<std::filesystem::path, app::AppError> config_folder,
                                           app::RuntimeParts) -> std::expected<app::RuntimeHandle, std::error_code> {
      auto [command_sender, command_receiver] = core::make_channel<app::RuntimeCommand>();
      auto [event_sender, event_receiver] = core::make_channel<app::RuntimeEvent>();
      state->starts.push_back(Start{std::move(settings), std::move(pending_route), std::move(pause_reason),
                                    std::move(config_folder)});
      state->commands.emplace(std::move(command_receiver));
      state->events.emplace(std::move(event_sender));
      return app::RuntimeHandle::attach(std::move(command_sender), std::move(event_receiver));
    };
  }

  const std::vector<Start>& starts() const { return state_->starts; }
  // The latest start's far ends.
  core::Receiver<app::RuntimeCommand>& commands() { return *state_->commands; }
  bool post(app::RuntimeEvent event) { return state_->events->send(std::move(event)).has_value(); }

 private:
  struct State {
    std::vector<Start> starts;
    std::optional<core::Receiver<app::RuntimeCommand>> commands;
    std::optional<app::RuntimeEventSender> events;
  };
  std::shared_ptr<State> state_;
};

}  // namespace brindlepot::test
