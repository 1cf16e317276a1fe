#pragma once

#include <cstdint>
#include <string_view>

// Values both copies of the program must agree on byte for byte.
namespace brindlepot::net {

// Hashed in front of a Noise static public key to form the device id.
inline constexpr std::string_view kDeviceIdLabel = "brindlepot-device-id-v1";
// Hashed in front of the Noise handshake hash to form the six-digit pairing code.
inline constexpr std::string_view kPairingCodeLabel = "brindlepot-sas-v1";
// The server name both ends of the QUIC motion channel use with the pinned certificate.
inline constexpr std::string_view kQuicServerName = "brindlepot.local";

// The wire protocol version this build speaks and announces (hello messages, discovery beacons).
inline constexpr std::uint16_t kProtocolVersion = 10;
// The oldest wire protocol version this build accepts from a peer (announced in Hello).
inline constexpr std::uint16_t kMinProtocolVersion = 10;

static_assert(kDeviceIdLabel.size() == 23);
static_assert(kPairingCodeLabel.size() == 17);
static_assert(kMinProtocolVersion <= kProtocolVersion);

}  // namespace brindlepot::net
