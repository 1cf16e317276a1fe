#include "net/discovery/beacon_sender.h"

#include <algorithm>

#include "core/base/log.h"
#include "net/sockets/udp_socket.h"

namespace brindlepot::net {

BeaconSender::BeaconSender(std::string datagram, SendDatagram send, core::Duration period, const core::Clock& clock)
    : datagram_(std::move(datagram)), send_(std::move(send)), period_(period), clock_(clock) {}

void BeaconSender::round(const std::atomic<bool>& stop) {
  const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(datagram_.data()), datagram_.size());
  if (auto sent = send_(bytes); !sent) {
    core::log::debug(kDiscoveryLogTarget, "beacon broadcast failed", {{"error", sent.error().message()}});
  }
  const auto deadline = clock_.now() + period_;
  const core::Duration slice = std::min<core::Duration>(period_, kBeaconStopPoll);
  while (clock_.now() < deadline && !stop.load()) clock_.sleep_for(slice);
}

std::expected<void, NetError> BeaconSender::run(const Beacon& beacon, std::uint16_t discovery_port,
                                                core::Duration period, const std::atomic<bool>& stop,
                                                const BeaconSendOptions& options) {
  auto socket = UdpSocket::bind(SocketAddress(options.bind_address, 0));
  if (!socket) return std::unexpected(NetError(socket.error()));
  if (auto broadcast = socket->set_broadcast(true); !broadcast) {
    return std::unexpected(NetError(broadcast.error()));
  }
  auto datagram = beacon.to_json();
  if (!datagram) return std::unexpected(datagram.error());

  const SocketAddress target(options.target_address, discovery_port);
  BeaconSender sender(
      std::move(*datagram), [&](std::span<const std::uint8_t> bytes) { return socket->send_to(bytes, target); },
      period, options.clock != nullptr ? *options.clock : core::system_clock());
  while (!stop.load()) sender.round(stop);
  return {};
}

}  // namespace brindlepot::net
