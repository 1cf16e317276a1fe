#include "net/link/peer_hello.h"

#include <fmt/core.h>
#include <algorithm>

#include "core/base/app_version.h"
#include "core/base/core_error.h"
#include "core/base/debug_text.h"
#include "core/settings/device_name.h"
#include "net/protocol_constants.h"

namespace brindlepot::net {

namespace {

// The fields both greetings share; a HelloAck announces no minimum, so the one it accepts is
// taken to be this build's own.
struct Greeting {
  std::uint16_t protocol_version;
  std::uint16_t min_protocol_version;
  const std::string& device_id;
  const std::string& device_name;
  const std::string& app_version;
  core::Platform platform;
};

Greeting greeting_of(const core::msg::Hello& hello) {
  return {hello.protocol_version, hello.min_protocol_version, hello.device_id,
          hello.device_name,      hello.app_version,          hello.platform};
}

Greeting greeting_of(const core::msg::HelloAck& ack) {
  return {ack.protocol_version, kMinProtocolVersion, ack.device_id, ack.device_name, ack.app_version, ack.platform};
}

// The claimed id reaches the status line and the log. One that could be a device id is shown as
// sent; anything else (a peer that has completed a handshake may send any text, megabytes of it,
// with control characters) is shown quoted and escaped, cut after the longest id the wire allows.
std::string shown_claimed_id(std::string_view claimed) {
  const bool plain = claimed.size() <= core::kMaxDeviceIdBytes &&
                     std::ranges::all_of(claimed, [](char c) { return c > 0x20 && c < 0x7f; }) && !claimed.empty();
  if (plain) return std::string(claimed);
  if (claimed.size() <= core::kMaxDeviceIdBytes) return core::debug_quoted(claimed);
  return core::debug_quoted(claimed.substr(0, core::kMaxDeviceIdBytes)) + "\u2026";
}

std::expected<PeerHello, NetError> check_greeting(const Greeting& greeting, std::string_view proven_device_id) {
  if (greeting.device_id != proven_device_id) {
    return std::unexpected(NetError::authentication_failed(fmt::format(
        "the peer claims device id {} but its key proves {}", shown_claimed_id(greeting.device_id), proven_device_id)));
  }
  if (auto name = core::validate_device_name(greeting.device_name); !name) {
    return std::unexpected(
        NetError::authentication_failed("the peer sent an invalid device name: " + name.error().message()));
  }
  const std::uint16_t negotiated = std::min(greeting.protocol_version, kProtocolVersion);
  if (greeting.protocol_version < kMinProtocolVersion || negotiated < greeting.min_protocol_version) {
    const core::CoreError unsupported =
        core::CoreError::UnsupportedProtocolVersion{greeting.protocol_version, kMinProtocolVersion, kProtocolVersion};
    return std::unexpected(NetError::version_mismatch(unsupported.message()));
  }
  return PeerHello{
      .device_id = greeting.device_id,
      .device_name = greeting.device_name,
      .app_version = greeting.app_version,
      .protocol_version = negotiated,
      .platform = greeting.platform,
  };
}

}  // namespace

core::msg::Hello build_hello(const DeviceIdentity& identity) {
  return core::msg::Hello{
      .protocol_version = kProtocolVersion,
      .min_protocol_version = kMinProtocolVersion,
      .device_id = identity.device_id,
      .device_name = identity.device_name,
      .platform = core::Platform::Windows,
      .app_version = std::string(core::kAppVersion),
  };
}

core::msg::HelloAck build_hello_ack(const DeviceIdentity& identity, bool already_paired) {
  return core::msg::HelloAck{
      .protocol_version = kProtocolVersion,
      .device_id = identity.device_id,
      .device_name = identity.device_name,
      .platform = core::Platform::Windows,
      .app_version = std::string(core::kAppVersion),
      .already_paired = already_paired,
  };
}

std::expected<PeerHello, NetError> check_peer_hello(const core::Message& message, std::string_view proven_device_id) {
  if (const auto* hello = message.get_if<core::msg::Hello>())
    return check_greeting(greeting_of(*hello), proven_device_id);
  if (const auto* ack = message.get_if<core::msg::HelloAck>())
    return check_greeting(greeting_of(*ack), proven_device_id);
  if (const auto* rejected = message.get_if<core::msg::VersionRejected>()) {
    return std::unexpected(NetError::version_mismatch(
        fmt::format("the peer rejected protocol v{}; it supports v{}..=v{}", rejected->peer_version,
                    rejected->supported_min, rejected->supported_max)));
  }
  // Kind names are string literals, so the pointer outlives the error.
  return std::unexpected(NetError::unexpected_message(message.kind_name().data(), "hello"));
}

}  // namespace brindlepot::net
