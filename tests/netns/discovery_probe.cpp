// Runs one side of the network-namespace discovery test (discovery_netns.sh): either real
// discovery with its broadcast defaults, checking what it finds, or a sender of beacons from a
// chosen source address. Every loop is bounded in time.
#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "net/discovery/beacon.h"
#include "net/discovery/discovery_threads.h"
#include "net/sockets/udp_socket.h"

namespace {

using namespace brindlepot::net;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kGiveUp = 15s;
// How long non-local beacons must have been arriving, unlisted, before the run passes: several
// whole scan windows.
constexpr auto kForeignExposure = 2s;

std::uint16_t port_of(std::string_view text) {
  unsigned value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return static_cast<std::uint16_t>(value);
}

// discover OWN_ID NAME TCP_PORT DISCOVERY_PORT EXPECT_ID EXPECT_ADDRESS FOREIGN_ID CONTROL_PORT FOREIGN_SOURCE
// Passes once EXPECT_ID was found at EXPECT_ADDRESS and beacons from FOREIGN_SOURCE (seen on
// CONTROL_PORT, so known to reach this namespace) have arrived for a while without FOREIGN_ID
// or this device ever being listed.
int discover(const std::vector<std::string>& args) {
  const std::string& own_id = args[0];
  const std::string& expect_id = args[4];
  const std::string& expect_address = args[5];
  const std::string& foreign_id = args[6];
  const auto foreign_source = brindlepot::core::IpAddress::parse(args[8]);
  if (!foreign_source) return 2;

  auto control = UdpSocket::bind(SocketAddress(brindlepot::core::IpAddress::v4_unspecified(), port_of(args[7])));
  if (!control || !control->set_read_timeout(50ms)) {
    std::printf("cannot open the control socket\n");
    return 2;
  }
  auto discovery = DiscoveryHandle::start(Beacon::create(own_id, args[1], port_of(args[2])), port_of(args[3]));
  if (!discovery) {
    std::printf("cannot start discovery: %s\n", discovery.error().message().c_str());
    return 2;
  }

  bool found_expected = false;
  std::optional<Clock::time_point> foreign_since;
  std::array<std::uint8_t, 1024> buffer{};
  const auto give_up = Clock::now() + kGiveUp;
  while (Clock::now() < give_up) {
    for (const ScanResult& result : discovery->take_results()) {
      for (const DiscoveredPeer& peer : result) {
        std::printf("found %s at %s from %s\n", peer.beacon.device_id.c_str(), peer.connect_address().c_str(),
                    peer.source.to_string().c_str());
        if (peer.beacon.device_id == own_id || peer.beacon.device_id == foreign_id) {
          std::printf("FAIL: %s must not be listed\n", peer.beacon.device_id.c_str());
          return 1;
        }
        if (peer.beacon.device_id == expect_id) {
          if (peer.connect_address() != expect_address) {
            std::printf("FAIL: expected %s at %s\n", expect_id.c_str(), expect_address.c_str());
            return 1;
          }
          found_expected = true;
        }
      }
    }
    if (auto received = control->receive_from(buffer); received && received->source.ip() == *foreign_source) {
      if (!foreign_since) std::printf("beacons from %s arrive\n", args[8].c_str());
      if (!foreign_since) foreign_since = Clock::now();
    }
    if (found_expected && foreign_since && Clock::now() - *foreign_since >= kForeignExposure) {
      std::printf("PASS\n");
      return 0;
    }
  }
  std::printf("FAIL: timed out (found %s: %s, foreign beacons seen: %s)\n", expect_id.c_str(),
              found_expected ? "yes" : "no", foreign_since ? "yes" : "no");
  return 1;
}

// send-from SOURCE_IP ID NAME TCP_PORT DISCOVERY_PORT CONTROL_PORT SECONDS
// Broadcasts a valid beacon from SOURCE_IP to both ports every 100 ms.
int send_from(const std::vector<std::string>& args) {
  const auto source = brindlepot::core::IpAddress::parse(args[0]);
  if (!source) return 2;
  auto socket = UdpSocket::bind(SocketAddress(*source, 0));
  if (!socket || !socket->set_broadcast(true)) {
    std::printf("cannot open a socket on %s\n", args[0].c_str());
    return 2;
  }
  const auto json = Beacon::create(args[1], args[2], port_of(args[3])).to_json();
  if (!json) return 2;
  const std::span bytes(reinterpret_cast<const std::uint8_t*>(json->data()), json->size());
  const auto until = Clock::now() + std::chrono::seconds(port_of(args[6]));
  while (Clock::now() < until) {
    for (const std::string& port : {args[4], args[5]}) {
      if (auto sent = socket->send_to(bytes, SocketAddress(brindlepot::core::IpAddress::v4_broadcast(), port_of(port))); !sent) {
        std::printf("send failed: %s\n", sent.error().message().c_str());
      }
    }
    std::this_thread::sleep_for(100ms);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const std::string mode = argc > 1 ? argv[1] : "";
  const std::vector<std::string> args(argv + std::min(argc, 2), argv + argc);
  if (mode == "discover" && args.size() == 9) return discover(args);
  if (mode == "send-from" && args.size() == 7) return send_from(args);
  std::fprintf(stderr, "usage: discovery_probe discover|send-from …\n");
  return 2;
}
