#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "core/base/clock.h"
#include "net/identity/device_identity.h"
#include "net/link/noise_handshake.h"
#include "net/sockets/socket_address.h"
#include "net/sockets/tcp_stream.h"

namespace brindlepot::net {

// A connection the listener accepted from a local peer, with the responder's side of its
// handshake once that is done.
struct AcceptedPeer {
  TcpStream stream;
  SocketAddress peer;
  std::optional<HandshakeOutcome> handshake;
};

// Accepted connections on their way to the supervisor. Until the initiator's first handshake
// message has arrived whole, a connection costs a descriptor and nothing else: it waits here at
// most kFirstMessageWait (the initiator sends it at once). Then this side's part of the handshake
// runs here, one step as each of the peer's messages has arrived, for every such connection at
// once, each within the handshake time-out; a connection whose handshake is done leaves. So
// neither silent connections nor ones that go silent after their first message keep a peer from
// another address waiting: its handshake runs beside theirs.
//
// Bounded: at most kMaxPerSource connections from one address (a newer one closes that
// address's oldest) and kMaxConnections in all (a newer one closes the oldest still waiting for
// its first message, or else the oldest). Owned by the listener's thread; the deadlines run on
// the link's clock.
class InboundHandshakes {
 public:
  static constexpr std::size_t kMaxConnections = 64;
  static constexpr std::size_t kMaxPerSource = 4;
  static constexpr std::chrono::seconds kFirstMessageWait{1};

  InboundHandshakes(DeviceIdentity identity, core::Duration handshake_timeout, const core::Clock& clock);

  // Takes a newly accepted connection.
  void admit(TcpStream stream, SocketAddress peer);
  // The connections' sockets, in the order step() expects their flags.
  std::vector<const Socket*> sockets() const;
  // After a wait on sockets(): reads what arrived on each readable connection, answers a whole
  // first message, finishes a handshake whose last message is in, and closes the connections
  // that failed or ran out of time. Returns the connections whose handshake is done.
  std::vector<AcceptedPeer> step(const std::vector<bool>& readable);
  // How long until the earliest deadline (zero when one has passed); none when nothing waits.
  std::optional<core::Duration> next_deadline_in() const;
  std::size_t size() const { return waiting_.size(); }
  // Closes every connection.
  void clear() { waiting_.clear(); }

 private:
  struct Arrival {
    TcpStream stream;
    SocketAddress peer;
    std::optional<HandshakeSteps> steps;  // from the first whole message on
    std::vector<std::uint8_t> received;   // the peer's message so far, its length in front
    core::Instant deadline;
  };
  enum class Progress { Waiting, Done, Failed };

  Progress advance(Arrival& arrival);
  // Bytes still missing from the message being received: the header first, then its body.
  std::expected<std::size_t, NetError> missing_bytes(const Arrival& arrival) const;
  void make_room_for(const core::IpAddress& source);

  DeviceIdentity identity_;
  core::Duration handshake_timeout_;
  const core::Clock& clock_;
  std::deque<Arrival> waiting_;  // oldest first
};

}  // namespace brindlepot::net
