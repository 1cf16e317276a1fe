#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>

#include "core/base/clock.h"
#include "net/discovery/beacon.h"
#include "net/net_error.h"
#include "core/base/ip_address.h"
#include "net/sockets/socket_error.h"

namespace brindlepot::net {

// The longest the sender sleeps before it looks at its stop flag again.
inline constexpr std::chrono::milliseconds kBeaconStopPoll{100};

struct BeaconSendOptions {
  // The sender binds this address on an ephemeral port.
  core::IpAddress bind_address = core::IpAddress::v4_unspecified();
  // Where beacons go, on the discovery port. Tests on the host send to loopback instead of
  // broadcasting.
  core::IpAddress target_address = core::IpAddress::v4_broadcast();
  const core::Clock* clock = nullptr;  // the system clock when null
};

// Broadcasts one beacon every period until stopped. The loop is kept apart from the socket, so
// tests drive its rounds with a fake clock and a fake send.
class BeaconSender {
 public:
  using SendDatagram = std::function<std::expected<std::size_t, SocketError>(std::span<const std::uint8_t>)>;

  BeaconSender(std::string datagram, SendDatagram send, core::Duration period, const core::Clock& clock);

  // One round: sends the datagram (a failure is logged at debug level and otherwise ignored), then
  // waits out the period in sleeps of at most kBeaconStopPoll, returning early once `stop` is set.
  void round(const std::atomic<bool>& stop);

  // Opens the socket, enables broadcast and serialises the beacon once, then runs rounds until
  // `stop` is set. Io when the socket cannot be set up, the beacon's own error when it cannot be
  // serialised. The first beacon goes out at once.
  static std::expected<void, NetError> run(const Beacon& beacon, std::uint16_t discovery_port,
                                           core::Duration period, const std::atomic<bool>& stop,
                                           const BeaconSendOptions& options = {});

 private:
  std::string datagram_;
  SendDatagram send_;
  core::Duration period_;
  const core::Clock& clock_;
};

}  // namespace brindlepot::net
