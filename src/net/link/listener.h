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
#include "net/link/link_shared.h"
#include "net/link/peer_address.h"
#include "net/sockets/socket_address.h"
#include "net/sockets/tcp_listener.h"
#include "net/sockets/tcp_stream.h"

namespace brindlepot::net {

// A connection the listener accepted from a local peer.
struct AcceptedPeer {
  TcpStream stream;
  SocketAddress peer;
};

// Hands accepted connections from the listener to the supervisor, which serves them one at a
// time in arrival order. At most one connection per source address waits (a newer one from the
// same address takes the older one's place, which is closed, and joins the back of the line) and
// at most kMaxWaiting in all; further sources are refused until a place frees up. A source whose
// connection the supervisor is still handshaking cannot wait beside it. So a host that opens
// silent connections over and over holds at most the handshake or one place in the line, never
// both, and a peer from another address is served within one handshake time-out; and a flood of
// connections cannot use up the process's descriptors while a session runs. Safe between the
// two threads.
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

  // Supervisor side: the oldest waiting connection.
  std::optional<AcceptedPeer> try_take();
  // Waits at most `timeout` for a connection; none also when closed.
  std::optional<AcceptedPeer> take_for(std::chrono::nanoseconds timeout);
  // The supervisor serves an accepted connection from `source` (none when the attempt ended);
  // until its session runs, further connections from there are refused.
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

// How long one accept waits before the listener looks at `stopping` again; PeerLink::stop also
// wakes it at once with a connection of its own.
inline constexpr std::chrono::milliseconds kAcceptSlice{1000};
// The pause after a failed accept, so a persistent failure does not spin the thread.
inline constexpr std::chrono::milliseconds kAcceptErrorPause{100};

enum class ListenerStep { Continue, End };

// One round of the listener: accept a connection (or time out), refuse peers outside the rule
// with a warning, hand the others over. End when the link is stopping or the supervisor is gone.
ListenerStep listener_step(TcpListener& listener, SocketHandover& handover, LinkShared& shared,
                           const PeerAddressRule& rule = is_local_peer);

// The body of "brindlepot-listener": listener_step until it ends.
void run_listener(TcpListener listener, std::shared_ptr<SocketHandover> handover, std::shared_ptr<LinkShared> shared,
                  PeerAddressRule rule = is_local_peer);

}  // namespace brindlepot::net
