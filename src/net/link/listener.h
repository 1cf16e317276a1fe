#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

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

// Hands accepted connections from the listener to the supervisor. Only the newest waiting
// connection is kept: the supervisor serves one connection after its current attempt and would
// close older ones anyway, and keeping them would let a local flood of connections use up the
// process's descriptors while a session runs. Safe between the two threads.
class SocketHandover {
 public:
  // Listener side: puts `accepted` in place of a waiting connection, which is closed. False
  // (and `accepted` closed) when the supervisor is gone.
  bool offer(AcceptedPeer accepted);

  // Supervisor side.
  std::optional<AcceptedPeer> try_take();
  // Waits at most `timeout` for a connection; none also when closed.
  std::optional<AcceptedPeer> take_for(std::chrono::nanoseconds timeout);
  // The supervisor is gone: closes a waiting connection and refuses later offers.
  void close();

  // Connections closed because a newer one arrived before the supervisor took them.
  std::uint64_t superseded() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable arrived_;
  std::optional<AcceptedPeer> waiting_;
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
