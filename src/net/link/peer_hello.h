#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "core/wire/message.h"
#include "net/identity/device_identity.h"
#include "net/net_error.h"

namespace brindlepot::net {

// What a peer's greeting established, once checked against the key its handshake proved.
struct PeerHello {
  std::string device_id;               // equal to the id the peer's static key proves
  std::string device_name;             // passes core::validate_device_name
  std::string app_version;             // as sent; no rule applies
  std::uint16_t protocol_version = 0;  // the negotiated version
  core::Platform platform = core::Platform::Windows;

  bool operator==(const PeerHello&) const = default;
};

// This side's first greeting: the protocol versions it speaks, its id and name, windows and the
// program's version.
core::msg::Hello build_hello(const DeviceIdentity& identity);
// This side's second greeting; `already_paired` says whether this side already trusts the peer.
core::msg::HelloAck build_hello_ack(const DeviceIdentity& identity, bool already_paired);

// Checks a greeting (Hello or HelloAck) that the peer sent after the handshake proved
// `proven_device_id`. The first failure wins, in this order: the message kind (VersionMismatch
// for VersionRejected, UnexpectedMessage for anything but a greeting), the claimed device id
// (AuthenticationFailed), the device name (AuthenticationFailed), the protocol version
// (VersionMismatch). Nothing is sent back; the caller ends the attempt on any failure.
std::expected<PeerHello, NetError> check_peer_hello(const core::Message& message, std::string_view proven_device_id);

}  // namespace brindlepot::net
