#pragma once

#include <expected>
#include <string_view>

#include "core/wire/message.h"
#include "net/net_error.h"
#include "net/link/peer_hello.h"
#include "net/link/session_stream.h"

namespace brindlepot::net {

// What read_message reports when the peer ends the connection between messages, in whatever
// phase the session is.
inline constexpr std::string_view kPeerClosedDuringHandshake = "peer closed during the handshake";

// Encodes one message, writes the whole frame and flushes, so every message leaves on its own.
// An encoding failure is Core, a socket failure Io.
std::expected<void, NetError> write_message(SessionStream& stream, const core::Message& message);

// The next message from the peer: read_frame's failures are Core, the end of the stream is
// Closed "peer closed during the handshake", and a payload that does not decode is Core.
std::expected<core::Message, NetError> read_message(SessionStream& stream);

// read_message, then check_peer_hello against the device id the handshake proved.
std::expected<PeerHello, NetError> expect_message(SessionStream& stream, std::string_view proven_device_id);

}  // namespace brindlepot::net
