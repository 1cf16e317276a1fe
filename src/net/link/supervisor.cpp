/*
 * Runs the link's connection loop: one thread of control alternates between waiting and a single
 * connection attempt until the shared stopping flag is set. A pass picks its socket from the
 * hand-over if an accepted peer is waiting, else by dialing the configured address, then passes it
 * through run_attempt and end_attempt. LinkShared carries the flag, the status record, the clock
 * and the active stream, while the back-off and its random generator belong to the supervisor.
 * Every wait is sliced so that the flag is looked at often.
 */
#include "net/link/supervisor.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/base/log.h"
#include "net/link/peer_address.h"

namespace brindlepot::net {
namespace {

constexpr std::string_view kTarget = "brindlepot_net::link";

// now + delay without running past the clock's range: a huge back-off maximum must not wrap
// the deadline into the past.
core::Instant saturating_deadline(core::Instant now, core::Duration delay) {
  // A zero or negative delay means the deadline has already come, so a wait built on it ends at
  // its first clock check.
  if (delay <= core::Duration::zero()) return now;
  // Compares by subtraction because now + delay could overflow before any check saw it. With a
  // maximum of 1000 and now at 990, a delay of 25 exceeds the remaining 10 and the result is 1000.
  if (delay > core::Instant::max() - now) return core::Instant::max();
  return now + delay;
}

std::optional<SocketAddress> peer_address_of(const TcpStream& socket) {
  auto address = socket.peer_address();
  // The address only feeds the status and the log, so a failed lookup becomes "no address" and
  // does not end the attempt.
  if (!address) return std::nullopt;
  return *address;
}

std::random_device::result_type random_seed() {
  std::random_device device;
  return device();
}

}  // namespace

// Members are initialised in declaration order, config_ before backoff_, so the back-off must read
// config_ and not the parameter, which has been moved from by then.
Supervisor::Supervisor(LinkConfig config, std::shared_ptr<LinkShared> shared, std::shared_ptr<SocketHandover> handover)
    : config_(std::move(config)),
      shared_(std::move(shared)),
      handover_(std::move(handover)),
      backoff_(config_.backoff),
      random_(random_seed()) {}

Supervisor::~Supervisor() {
  // Also covers a supervisor driven by single passes or left by an exception, where run() never
  // reaches its own close. After a normal run() this is a second close.
  if (handover_) handover_->close();
}

void Supervisor::run() {
  while (run_pass() == Pass::Continue) {
  }
  // Reached once a pass has seen the stopping flag; failed attempts return Continue and keep the
  // loop going.
  shared_->set_state(ConnectionState::Idle);
  if (handover_) handover_->close();
}

Supervisor::Pass Supervisor::run_pass() {
  if (shared_->stopping.load()) return Pass::Stop;

  std::optional<AcceptedPeer> accepted;
  if (!first_pass_) {
    // The delay is drawn before attempt() is read, so the status shows the count as it stands
    // after this draw. Dial failures leave the back-off alone, which lets the waits go on from
    // where they were.
    const core::Duration delay = std::chrono::duration_cast<core::Duration>(
        backoff_.next_delay_from(random_).value_or(kExhaustedBackoffDelay));
    const std::uint32_t attempt = backoff_.attempt();
    shared_->edit_status([attempt](LinkStatusRecord& record) {
      record.reconnect_attempt = attempt;
      record.state = ConnectionState::Listening;
    });
    accepted = wait_for_connection(delay);
    if (shared_->stopping.load()) return Pass::Stop;
  }
  first_pass_ = false;

  TcpStream socket;
  bool inbound = false;
  // On the first pass nothing has been waited for, so accepted is empty: with a configured address
  // the link dials at once, without one it reports Listening and starts waiting in the next pass.
  if (accepted) {
    socket = std::move(accepted->stream);
    inbound = true;
  } else if (!config_.peer_address) {
    shared_->set_state(ConnectionState::Listening);
    return Pass::Continue;
  } else {
    shared_->set_state(ConnectionState::Connecting);
    auto dialed = dial_peer(normalize_peer_address(*config_.peer_address, config_.default_port));
    if (!dialed) {
      const std::string text = dialed.error().message();
      core::log::debug(kTarget, "dial failed", {{"error", text}});
      shared_->edit_status([&text](LinkStatusRecord& record) {
        record.last_error = text;
        record.state = ConnectionState::Listening;
      });
      return Pass::Continue;
    }
    socket = std::move(*dialed);
  }

  // Dialing may have taken a while, so the flag is read again before a session is started on the
  // new socket.
  if (shared_->stopping.load()) return Pass::Stop;
  // Read before the attempt because run_attempt shuts the socket down, after which the peer
  // address may no longer be available for the log line in end_attempt.
  const std::optional<SocketAddress> peer_addr = peer_address_of(socket);
  auto clone = socket.try_clone();
  if (!clone) {
    shared_->set_last_error(NetError(clone.error()).message());
    return Pass::Continue;
  }
  // The shared state holds a second handle to the same connection for as long as the attempt
  // lasts; end_attempt takes it out again.
  shared_->set_active_stream(std::move(*clone));
  (void)socket.set_nodelay(true);

  // Only the stream has been moved out of accepted, so its peer address and handshake can still be
  // used here. The mark is cleared below whatever the result.
  if (inbound && handover_) handover_->set_handshaking(accepted->peer.ip());
  const auto result =
      run_attempt(socket, inbound, accepted ? std::move(accepted->handshake) : std::optional<HandshakeOutcome>{});
  if (handover_) handover_->set_handshaking(std::nullopt);
  end_attempt(result, peer_addr);
  return shared_->stopping.load() ? Pass::Stop : Pass::Continue;
}

std::optional<AcceptedPeer> Supervisor::wait_for_connection(core::Duration delay) {
  const core::Clock& clock = shared_->clock();
  const core::Instant deadline = saturating_deadline(clock.now(), delay);
  for (;;) {
    if (shared_->stopping.load()) return std::nullopt;
    // The hand-over is asked before the deadline is checked, so a peer that is already waiting is
    // taken even with a delay of zero.
    if (handover_) {
      if (auto accepted = handover_->try_take()) return accepted;
    }
    const core::Instant now = clock.now();
    if (now >= deadline) return std::nullopt;
    // The check above guarantees a positive remainder. A delay of 250 ms is waited in slices of
    // 100, 100 and 50 ms, with the stopping flag read before each.
    const core::Duration slice = std::min<core::Duration>(deadline - now, kBackoffSlice);
    if (handover_) {
      if (auto accepted = handover_->take_for(slice)) return accepted;
    } else {
      clock.sleep_for(slice);
    }
  }
}

std::expected<void, NetError> Supervisor::run_attempt(TcpStream& socket, bool inbound,
                                                      std::optional<HandshakeOutcome> handshake) {
  if (auto set = socket.set_timeouts(config_.handshake_timeout); !set) return std::unexpected(NetError(set.error()));
  // Read again now that the socket is prepared: this is the address the status shows.
  const std::optional<SocketAddress> peer_addr = peer_address_of(socket);
  shared_->set_state(ConnectionState::Handshaking);

  std::expected<void, NetError> result;
  if (config_.run_session) {
    SessionAttempt attempt{.config = config_, .shared = shared_, .socket = socket, .inbound = inbound,
                           .peer_addr = peer_addr, .handshake = std::move(handshake)};
    result = config_.run_session(attempt);
  } else {
    // A config error is not retryable, so a link without a runner goes to Failed and takes the
    // long pause instead of spinning through attempts.
    result = std::unexpected(NetError::config("the peer link has no session runner"));
  }

  // Cleanup runs for good and bad results alike. Shutting down both directions acts on the
  // connection itself, so clones of the socket see it end too.
  shared_->drop_session();
  if (auto channel = shared_->take_realtime()) channel->stop();
  (void)socket.shutdown(Shutdown::Both);
  return result;
}

void Supervisor::end_attempt(const std::expected<void, NetError>& result,
                             const std::optional<SocketAddress>& peer_addr) {
  (void)shared_->take_active_stream();
  if (result) {
    // Only a session that ended without an error resets the back-off; after a failed one the next
    // delay continues from the current count.
    backoff_.reset();
    shared_->post_event(LinkEvent::Disconnected{.reason = "session ended", .retryable = true});
  } else {
    const std::string text = result.error().message();
    const bool retryable = result.error().is_retryable();
    core::log::warn(kTarget, "session ended",
                    {{"error", text},
                     {"retryable", retryable},
                     {"peer_addr", peer_addr ? peer_addr->to_string() : std::string("none")}});
    shared_->edit_status([&text](LinkStatusRecord& record) {
      record.last_error = text;
      record.state = ConnectionState::Failed;
    });
    shared_->post_event(LinkEvent::Disconnected{.reason = text, .retryable = retryable, .error = result.error().kind()});
    // The event is posted before this pause, so listeners learn of the failure at once and not
    // five seconds later.
    if (!retryable) {
      shared_->set_state(ConnectionState::Failed);
      pause_after_non_retryable();
    }
  }
  shared_->drop_session();
  shared_->clear_outbound();
  // The state and last_error stay as they are, so the failure remains visible until the next pass
  // writes Listening.
  shared_->edit_status([](LinkStatusRecord& record) {
    record.peer_addr.reset();
    record.round_trip_ms.reset();
  });
}

// This pause comes on top of the next pass's back-off wait. It does not look at the hand-over, so
// a connection accepted meanwhile is picked up in the next pass at the earliest.
void Supervisor::pause_after_non_retryable() {
  const core::Clock& clock = shared_->clock();
  const core::Instant end = saturating_deadline(clock.now(), kNonRetryablePause);
  while (!shared_->stopping.load()) {
    const core::Instant now = clock.now();
    if (now >= end) return;
    clock.sleep_for(std::min<core::Duration>(end - now, kNonRetryableSlice));
  }
}

void run_supervisor(LinkConfig config, std::shared_ptr<LinkShared> shared, std::shared_ptr<SocketHandover> handover) {
  // Blocks the calling thread until the link stops; the temporary supervisor is destroyed at the
  // end of this statement.
  Supervisor(std::move(config), std::move(shared), std::move(handover)).run();
}

}  // namespace brindlepot::net
