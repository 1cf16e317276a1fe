#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "core/base/ip_address.h"
#include "net/link/inbound_handshakes.h"
#include "net/link/link_shared.h"
#include "net/link/peer_address.h"
#include "net/sockets/socket_address.h"
#include "net/sockets/tcp_listener.h"
#include "net/sockets/tcp_stream.h"

namespace brindlepot::net {

// Hands connections whose handshake is done from the listener to the supervisor, which serves
// them one at a time in arrival order. At most one connection per source address waits (a newer
// one from the same address takes the older one's place, which is closed, and joins the back of
// the line) and at most kMaxWaiting in all; further sources are refused until a place frees up. A
// source whose connection the supervisor is still setting up cannot wait beside it. So a host
// that opens connections over and over holds at most the supervisor or one place in the line,
// never both; and a flood of connections cannot use up the process's descriptors while a session
// runs. Safe between the two threads.
class SocketHandover {
 public:
  static constexpr std::size_t kMaxWaiting = 8;

  enum class Offer {
    Waiting,  // in line
    Refused,  // closed: the line is full, or its source is in its handshake
    Closed,   // closed: the supervisor is gone
  };

  // Listener side. `session_running`: the supervisor's attempt has become a session, so its
  // source may wait for the next one (a peer that restarted reconnects at once).
  Offer offer(AcceptedPeer accepted, bool session_running = false);
  // The supervisor is gone.
  bool is_closed() const;

  // Supervisor side: the oldest waiting connection.
  std::optional<AcceptedPeer> try_take();
  // Waits at most `timeout` for a connection; none also when closed.
  std::optional<AcceptedPeer> take_for(std::chrono::nanoseconds timeout);
  // The supervisor serves a connection from `source` (none when the attempt ended); until its
  // session runs, further connections from there are refused.
  void set_handshaking(std::optional<core::IpAddress> source);
  // The supervisor is gone: closes the waiting connections and refuses later offers.
  void close();

  // Connections closed because a newer one from the same address arrived before the supervisor
  // took them.
  std::uint64_t superseded() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<AcceptedPeer> waiting_;
  std::optional<core::IpAddress> handshaking_;
  bool closed_ = false;
  std::uint64_t superseded_ = 0;
};

// How long one wait for connections lasts at most before the listener looks at `stopping` again;
// PeerLink::stop also wakes it at once with a connection of its own.
inline constexpr std::chrono::milliseconds kAcceptSlice{1000};
// The pause after a failed accept or wait, so a persistent failure does not spin the thread.
inline constexpr std::chrono::milliseconds kAcceptErrorPause{100};

enum class ListenerStep { Continue, End };

// One round of the listener: waits for a connection to accept or bytes on the connections in
// their handshake (until the earliest of their deadlines), advances those handshakes and hands
// the finished ones over, then accepts one connection: a peer outside the rule is refused with a
// warning, any other joins `arrivals`. Ends when the link is stopping or the supervisor is gone.
ListenerStep listener_step(TcpListener& listener, InboundHandshakes& arrivals, SocketHandover& handover,
                           LinkShared& shared, const PeerAddressRule& rule = is_local_peer);

// The body of "brindlepot-listener": listener_step until it ends.
void run_listener(TcpListener listener, InboundHandshakes arrivals, std::shared_ptr<SocketHandover> handover,
                  std::shared_ptr<LinkShared> shared, PeerAddressRule rule = is_local_peer);

}  // namespace brindlepot::net
