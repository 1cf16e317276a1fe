#include "net/discovery/beacon_listener.h"

#include <algorithm>
#include <array>

#include "net/sockets/local_network.h"

namespace brindlepot::net {

void BeaconCollector::offer(std::span<const std::uint8_t> datagram, const SocketAddress& source) {
  if (!is_local_network_address(source.ip())) return;
  auto beacon = Beacon::parse(datagram);
  if (!beacon) return;
  if (beacon->device_id == own_device_id_) return;
  const bool listed = std::any_of(peers_.begin(), peers_.end(), [&](const DiscoveredPeer& peer) {
    return peer.beacon.device_id == beacon->device_id;
  });
  if (listed) return;
  peers_.push_back(DiscoveredPeer{std::move(*beacon), source});
}

std::vector<DiscoveredPeer> BeaconListener::collect(const ReceiveDatagram& receive, std::string_view own_device_id,
                                                    core::Duration window, const core::Clock& clock) {
  BeaconCollector collector{std::string(own_device_id)};
  std::array<std::uint8_t, kMaxBeaconBytes> buffer{};
  const auto deadline = clock.now() + window;
  while (clock.now() < deadline) {
    auto received = receive(buffer);
    if (!received) continue;
    collector.offer(std::span(buffer.data(), received->size), received->source);
  }
  return std::move(collector).take();
}

std::expected<std::vector<DiscoveredPeer>, NetError> BeaconListener::scan(std::uint16_t discovery_port,
                                                                          std::string_view own_device_id,
                                                                          core::Duration window,
                                                                          const BeaconScanOptions& options) {
  auto socket = UdpSocket::bind(SocketAddress(options.bind_address, discovery_port));
  if (!socket) return std::unexpected(NetError(socket.error()));
  if (auto timeout = socket->set_read_timeout(kScanReceiveTimeout); !timeout) {
    return std::unexpected(NetError(timeout.error()));
  }
  return collect([&](std::span<std::uint8_t> buffer) { return socket->receive_from(buffer); }, own_device_id, window,
                 options.clock != nullptr ? *options.clock : core::system_clock());
}

}  // namespace brindlepot::net
