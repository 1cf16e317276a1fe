#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "app/interface/state/desktop_app.h"

namespace brindlepot::test {

// Stands in for discovery's threads: each start is recorded, and the test posts scan results on
// the latest one's channel. A start can be made to fail like a refused thread.
class ScriptedDiscovery {
 public:
  struct Start {
    net::Beacon beacon;
    std::uint16_t port = 0;
  };

  explicit ScriptedDiscovery(app::DesktopApp& app) : state_(std::make_shared<State>()) {
    app.discovery_starter = [state = state_](net::Beacon beacon,
                                             std::uint16_t port) -> std::expected<net::DiscoveryHandle, std::error_code> {
      if (state->refuse_next) {
        state->refuse_next = false;
        return std::unexpected(std::make_error_code(std::errc::resource_unavailable_try_again));
      }
      state->starts.push_back(Start{std::move(beacon), port});
      auto [sender, receiver] = core::make_channel<net::ScanResult>();
      state->results.emplace(std::move(sender));
      return net::DiscoveryHandle::attach(std::move(receiver));
    };
  }

  const std::vector<Start>& starts() const { return state_->starts; }
  // Whether the latest start's handle is still held by the interface.
  bool running() const { return state_->results && state_->results->receiver_alive(); }
  bool post(net::ScanResult result) { return state_->results->send(std::move(result)).has_value(); }
  void refuse_next_start() { state_->refuse_next = true; }

 private:
  struct State {
    std::vector<Start> starts;
    std::optional<core::Sender<net::ScanResult>> results;
    bool refuse_next = false;
  };
  std::shared_ptr<State> state_;
};

}  // namespace brindlepot::test
