#pragma once

#include <chrono>

#include "core/base/clock.h"

namespace brindlepot::net {

// The motion channel's times. The defaults are the channel's own; tests shorten them.
struct MotionChannelOptions {
  // Reads monotonic time for every deadline and wall-clock time for the datagram stamps; null
  // means the system clock.
  const core::Clock* clock = nullptr;
  // Each set-up budget: the accepting side's wait for an authenticated peer, the dialing side's
  // handshake, and its wait for the token's answer.
  core::Duration setup_timeout = std::chrono::seconds(5);
  // How long wait_ready waits for the thread's set-up result.
  core::Duration ready_timeout = std::chrono::seconds(6);
  core::Duration idle_timeout = std::chrono::seconds(30);
  core::Duration keep_alive = std::chrono::seconds(2);
  // The send interval of the newest motion sample (about 120 per second).
  core::Duration send_interval = std::chrono::nanoseconds(8'333'000);
  // Off only to play a peer that does not enable QUIC datagrams.
  bool datagrams = true;

  const core::Clock& clock_or_system() const { return clock != nullptr ? *clock : core::system_clock(); }
};

}  // namespace brindlepot::net
