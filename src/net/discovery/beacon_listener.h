#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/clock.h"
#include "net/discovery/discovered_peer.h"
#include "net/net_error.h"
#include "net/sockets/socket_error.h"
#include "net/sockets/udp_socket.h"

namespace brindlepot::net {

// Each receive waits at most this long, so a window ends at most this late.
inline constexpr std::chrono::milliseconds kScanReceiveTimeout{250};

// The beacons of one scan window: other devices' valid beacons from local addresses, one entry
// per device id (the first heard wins), in order of first arrival.
class BeaconCollector {
 public:
  explicit BeaconCollector(std::string own_device_id) : own_device_id_(std::move(own_device_id)) {}

  // Keeps the datagram's beacon or drops it silently: a non-local sender, anything that does not
  // parse, this device's own beacon (broadcasts come back through loopback) and a device already
  // listed are all dropped.
  void offer(std::span<const std::uint8_t> datagram, const SocketAddress& source);

  const std::vector<DiscoveredPeer>& peers() const { return peers_; }
  std::vector<DiscoveredPeer> take() && { return std::move(peers_); }

 private:
  std::string own_device_id_;
  std::vector<DiscoveredPeer> peers_;
};

struct BeaconScanOptions {
  // The scanner binds this address on the discovery port. Tests on the host bind loopback.
  core::IpAddress bind_address = core::IpAddress::v4_unspecified();
  const core::Clock* clock = nullptr;  // the system clock when null
};

class BeaconListener {
 public:
  using ReceiveDatagram = std::function<std::expected<UdpSocket::Received, SocketError>(std::span<std::uint8_t>)>;

  // The receive loop of one window over any datagram source: receives until `window` has passed
  // on `clock`, dropping every receive error (time-outs, over-long datagrams, anything else).
  static std::vector<DiscoveredPeer> collect(const ReceiveDatagram& receive, std::string_view own_device_id,
                                             core::Duration window, const core::Clock& clock);

  // Binds the discovery port (no address reuse), listens for `window` and closes the socket, so
  // each window binds afresh. Io when the socket cannot be set up, for example while another
  // program holds the port.
  static std::expected<std::vector<DiscoveredPeer>, NetError> scan(std::uint16_t discovery_port,
                                                                   std::string_view own_device_id,
                                                                   core::Duration window,
                                                                   const BeaconScanOptions& options = {});
};

}  // namespace brindlepot::net
