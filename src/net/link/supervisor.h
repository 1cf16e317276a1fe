#pragma once

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <random>

#include "core/base/backoff.h"
#include "net/link/link_config.h"
#include "net/link/link_shared.h"
#include "net/link/listener.h"
#include "net/net_error.h"
#include "net/sockets/tcp_stream.h"

namespace brindlepot::net {

// Waits between attempts are cut into slices of at most this, so stop is seen promptly.
inline constexpr std::chrono::milliseconds kBackoffSlice{100};
// After an error that retrying cannot cure (a declined pairing, a changed key, …) the next
// attempt waits this much longer, so the peer is not pestered.
inline constexpr std::chrono::seconds kNonRetryablePause{5};
inline constexpr std::chrono::milliseconds kNonRetryableSlice{50};
// Used should the back-off ever run out of attempts (the link sets no limit).
inline constexpr std::chrono::seconds kExhaustedBackoffDelay{1};

// The connection loop of "brindlepot-link": one attempt at a time, it waits with back-off,
// takes the oldest waiting accepted connection (its handshake done by the listener) or dials the
// configured peer, prepares the socket, lets the session runner establish and run a session, and
// reports how the attempt ended. The only writer of the link's ConnectionState. Tests drive it pass by pass.
//
// Waits run on the link's clock. With a hand-over (a listener runs) they wait on it in real
// time, so a test with a fake clock drives a supervisor without a hand-over, or with the
// connections already waiting in it.
class Supervisor {
 public:
  Supervisor(LinkConfig config, std::shared_ptr<LinkShared> shared, std::shared_ptr<SocketHandover> handover);
  ~Supervisor();
  Supervisor(const Supervisor&) = delete;
  Supervisor& operator=(const Supervisor&) = delete;

  enum class Pass { Continue, Stop };

  // One pass: the back-off wait (every pass but the first), then one attempt.
  Pass run_pass();
  // Passes until the link stops, then the state Idle.
  void run();

  const core::Backoff& backoff() const { return backoff_; }

 private:
  std::optional<AcceptedPeer> wait_for_connection(core::Duration delay);
  // Sets the handshake time-outs, runs the session and cuts whatever it left behind.
  std::expected<void, NetError> run_attempt(TcpStream& socket, bool inbound,
                                            std::optional<HandshakeOutcome> handshake);
  void end_attempt(const std::expected<void, NetError>& result, const std::optional<SocketAddress>& peer_addr);
  void pause_after_non_retryable();

  LinkConfig config_;
  std::shared_ptr<LinkShared> shared_;
  std::shared_ptr<SocketHandover> handover_;
  core::Backoff backoff_;
  std::mt19937_64 random_;
  bool first_pass_ = true;
};

// The body of "brindlepot-link".
void run_supervisor(LinkConfig config, std::shared_ptr<LinkShared> shared, std::shared_ptr<SocketHandover> handover);

}  // namespace brindlepot::net
