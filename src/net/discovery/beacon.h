#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <string>
#include <string_view>

#include "net/net_error.h"

namespace brindlepot::net {

inline constexpr std::string_view kBeaconMagic = "brindlepot-beacon-v1";
// Both the largest beacon written and the largest datagram read.
inline constexpr std::size_t kMaxBeaconBytes = 512;
inline constexpr std::size_t kMaxBeaconDeviceIdBytes = 64;
// The log target of discovery.
inline constexpr std::string_view kDiscoveryLogTarget = "brindlepot_net::discovery";

// The record a copy of the program broadcasts so the other copy can find it. It only proposes an
// address: identity is proven later by the control link's handshake.
struct Beacon {
  std::string magic;
  std::string device_id;
  std::string device_name;
  std::uint16_t port = 0;  // the sender's control-link TCP port
  std::uint16_t protocol_version = 0;

  // This build's beacon: the magic and protocol version filled in.
  static Beacon create(std::string_view device_id, std::string_view device_name, std::uint16_t port);

  // The datagram: compact JSON, keys in field order. Serialization when a text is not valid
  // UTF-8; Config "beacon is too large" past kMaxBeaconBytes.
  std::expected<std::string, NetError> to_json() const;

  // Reads one datagram. Checks in order, the first failure wins: size (Config "beacon is too
  // large"), JSON form (Serialization), magic (Config "not a Velnor beacon"), field lengths and
  // the name rule (Config "beacon fields are over-long"), port (Config "beacon advertises port
  // 0"). The protocol version is left to the control link's hello check.
  static std::expected<Beacon, NetError> parse(std::span<const std::uint8_t> datagram);
  static std::expected<Beacon, NetError> parse(std::string_view datagram);

  friend bool operator==(const Beacon&, const Beacon&) = default;
};

}  // namespace brindlepot::net
