#pragma once

#include <expected>
#include <memory>

#include "net/link/link_config.h"
#include "net/link/link_shared.h"
#include "net/link/motion_channel.h"
#include "net/link/realtime_factory.h"
#include "net/net_error.h"
#include "net/link/noise_handshake.h"
#include "net/link/peer_hello.h"
#include "net/link/session_stream.h"
#include "net/sockets/tcp_stream.h"
#include "net/identity/trust_store.h"

namespace brindlepot::net {

// The refusal of a dialed peer whose key proves another device than the computer the user chose.
inline constexpr std::string_view kDifferentDeviceText =
    "the discovered address belongs to a different device than the selected computer";
// A peer whose PairResult says it did not pair, and gave no reason.
inline constexpr std::string_view kPeerRefusedPairingText = "peer refused the pairing";

// An established session, handed from establishment to the reader and writer. The two streams
// run on their own clones of the connection and share the handshake's transport state.
struct EstablishedSession {
  std::unique_ptr<SessionStream> reader;
  std::unique_ptr<SessionStream> writer;
  // Also in the link's real-time slot; null when motion stays on the reliable link.
  std::shared_ptr<MotionChannel> channel;
  // The channel's set-up when it was still going on as the session began (settle_realtime).
  RealtimeReadyPoll realtime_pending;
  TrustedPeer peer;
  PeerHello hello;
};

// Turns the prepared connection of `attempt` into an established session, on the supervisor
// thread: Noise handshake, the selected-computer check for a dialed peer, the two encrypted
// streams, the trust verdict, Hello / HelloAck, pairing when the two sides do not both trust each
// other, the real-time negotiation, and finally LinkShared::begin_session (flags, status,
// Connected). Both sides run the same steps in the same order, each writing before it reads.
std::expected<EstablishedSession, NetError> establish_session(SessionAttempt& attempt);

// The pairing exchange (both computers run it at once): PairRequest, the six-digit code shown
// through the pairing confirmer, PairConfirm, and once both users accepted the peer saved in the
// trust store, then PairResult. Returns the new entry. `store` is this attempt's copy of the
// trust store; the file is updated under the store's process-wide lock.
std::expected<TrustedPeer, NetError> pair_with_peer(SessionStream& reader, SessionStream& writer, TcpStream& socket,
                                                    TrustStore& store, const HandshakeOutcome& handshake,
                                                    const PeerHello& peer, const LinkConfig& config,
                                                    LinkShared& shared);

}  // namespace brindlepot::net
