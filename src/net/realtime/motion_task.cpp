#include "net/realtime/motion_task.h"

#include <algorithm>
#include <array>
#include <random>
#include <utility>

#include <openssl/crypto.h>

#include "core/base/log.h"
#include "core/base/unix_time.h"
#include "net/sockets/local_network.h"
#include "net/realtime/quic_connection.h"

namespace brindlepot::net {
namespace {

constexpr std::string_view kTarget = "brindlepot_net::realtime";
constexpr std::size_t kTokenSize = 32;
// Connections being set up at once on the accepting side; further first packets are dropped
// until one of them is decided.
constexpr std::size_t kMaxPendingConnections = 8;
// Datagrams taken from the socket per wake-up, so timers still run under a flood.
constexpr int kMaxPacketsPerWake = 256;
// A tick handled later than this is late: the next one is a full interval after it.
constexpr auto kLateTick = std::chrono::milliseconds(1);
constexpr std::uint8_t kTokenAccepted = 1;

// Packets of one peer, whatever IPv6 scope the system reported them with.
bool same_endpoint(const SocketAddress& a, const SocketAddress& b) { return a.ip() == b.ip() && a.port() == b.port(); }

class MotionTask {
 public:
  explicit MotionTask(MotionTaskContext context)
      : context_(std::move(context)),
        clock_(context_.options.clock_or_system()),
        receive_buffer_(65'536),
        random_(std::random_device{}()) {
    transport_.idle_timeout = context_.options.idle_timeout;
    transport_.keep_alive = context_.options.keep_alive;
    // Half-made connections on the accepting side end on their own; the dialing side keeps its
    // own deadline, which has its own text.
    if (std::holds_alternative<MotionAcceptRole>(context_.role)) {
      transport_.handshake_timeout = context_.options.setup_timeout;
    }
    transport_.datagrams = context_.options.datagrams;
  }

  void run() {
    auto local = context_.socket.local_address();
    if (!local) {
      report(std::unexpected(RealtimeError(RealtimeError::Kind::EndpointStart, local.error().text())));
      return;
    }
    local_ = *local;

    auto connection =
        std::holds_alternative<MotionAcceptRole>(context_.role) ? accept_authenticated() : dial_authenticated();
    if (!connection) {
      report(std::unexpected(connection.error()));
      close_endpoint(0, "setup failed");
      return;
    }
    connection_ = std::move(*connection);
    pending_.clear();

    if (!connection_->max_datagram_size()) {
      report(std::unexpected(RealtimeError(RealtimeError::Kind::DatagramsUnavailable)));
      connection_->close(0, "datagrams unavailable", clock_.now());
      return;
    }
    context_.mailbox->set_active(true);
    report({});
    datagram_loop();
  }

 private:
  void report(MotionSetupResult result) {
    // Nobody waiting any more is fine: the stop that follows ends the loop.
    (void)context_.setup_result.send(std::move(result));
  }

  void close_endpoint(std::uint64_t code, std::string_view reason) {
    const core::Instant now = clock_.now();
    for (auto& pending : pending_) pending->close(code, reason, now);
    if (connection_) connection_->close(code, reason, now);
  }

  bool source_allowed(const SocketAddress& from) const {
    const auto* dial = std::get_if<MotionDialRole>(&context_.role);
    return motion_source_allowed(from, dial != nullptr ? &dial->target : nullptr);
  }

  QuicConnection* find(const SocketAddress& from) {
    if (connection_ && same_endpoint(connection_->remote(), from)) return connection_.get();
    for (auto& pending : pending_) {
      if (same_endpoint(pending->remote(), from)) return pending.get();
    }
    return nullptr;
  }

  void dispatch(std::span<const std::uint8_t> packet, const SocketAddress& from, core::Instant now) {
    if (!source_allowed(from)) return;
    if (QuicConnection* known = find(from)) {
      known->receive(packet, now);
      return;
    }
    const auto* accept = std::get_if<MotionAcceptRole>(&context_.role);
    if (accept == nullptr || !accepting_ || pending_.size() >= kMaxPendingConnections) return;
    auto created = QuicConnection::accept(accept->server, context_.socket, local_, from, packet, transport_, now);
    if (!created) return;
    (*created)->receive(packet, now);
    pending_.push_back(std::move(*created));
  }

  bool stop_requested() const { return context_.stop_requested->load(); }

  // Waits for the socket until `deadline`, the earliest connection timer or one send interval,
  // whichever comes first, takes in what arrived, runs due timers and writes what the
  // connections have to send. The interval cap lets set-up see a stop request promptly: the
  // session must not wait out a set-up budget the peer's heartbeat time-out is shorter than.
  void pump(core::Instant deadline) {
    core::Instant now = clock_.now();
    core::Instant wake = std::min(deadline, now + context_.options.send_interval);
    for (const auto& pending : pending_) wake = std::min(wake, pending->next_timer());
    if (connection_) wake = std::min(wake, connection_->next_timer());
    const auto readable = context_.socket.wait_readable(wake > now ? wake - now : core::Duration::zero());
    if (!readable) {
      endpoint_error_ = readable.error().text();
      return;
    }
    now = clock_.now();
    if (*readable) {
      for (int i = 0; i < kMaxPacketsPerWake; ++i) {
        auto received = context_.socket.try_receive_from(receive_buffer_);
        if (!received) {
          endpoint_error_ = received.error().text();
          return;
        }
        if (!*received) break;
        dispatch(std::span(receive_buffer_.data(), (*received)->size), (*received)->source, now);
      }
    }
    for (auto& pending : pending_) {
      pending->handle_timer(now);
      pending->flush(now);
    }
    if (connection_) {
      connection_->handle_timer(now);
      connection_->flush(now);
    }
  }

  TokenVerdict check_token(const QuicConnection& connection) const {
    const auto stream = connection.first_peer_bidi_stream();
    return judge_motion_token(stream ? connection.stream_in(*stream) : nullptr, context_.token);
  }

  std::expected<std::unique_ptr<QuicConnection>, RealtimeError> accept_authenticated() {
    const core::Instant deadline = clock_.now() + context_.options.setup_timeout;
    accepting_ = true;
    for (;;) {
      const core::Instant now = clock_.now();
      for (auto it = pending_.begin(); it != pending_.end();) {
        QuicConnection& candidate = **it;
        // A connection whose handshake failed is forgotten without a close of ours.
        if (candidate.ended()) {
          it = pending_.erase(it);
          continue;
        }
        if (!candidate.handshake_completed()) {
          ++it;
          continue;
        }
        const TokenVerdict verdict = check_token(candidate);
        if (verdict == TokenVerdict::Pending) {
          ++it;
          continue;
        }
        if (verdict == TokenVerdict::Accepted) {
          const std::int64_t stream = *candidate.first_peer_bidi_stream();
          candidate.write_stream(stream, std::span(&kTokenAccepted, 1), true);
          candidate.flush(now);
          if (!candidate.stream_write_error(stream) && !candidate.ended()) {
            auto accepted = std::move(*it);
            pending_.erase(it);
            accepting_ = false;
            return accepted;
          }
        }
        core::log::debug(kTarget, "refused QUIC motion connection", {{"peer_addr", candidate.remote().to_string()}});
        candidate.close(1, "authentication failed", now);
        it = pending_.erase(it);
      }
      if (!endpoint_error_.empty()) return std::unexpected(RealtimeError(RealtimeError::Kind::EndpointClosed));
      if (stop_requested()) return std::unexpected(RealtimeError(RealtimeError::Kind::SetupStopped));
      if (now >= deadline) return std::unexpected(RealtimeError(RealtimeError::Kind::AuthenticationTimedOut));
      pump(deadline);
    }
  }

  std::expected<std::unique_ptr<QuicConnection>, RealtimeError> dial_authenticated() {
    const auto& dial = std::get<MotionDialRole>(context_.role);
    core::Instant now = clock_.now();
    auto created = QuicConnection::dial(dial.client, context_.socket, local_, dial.target, transport_, now);
    if (!created) return std::unexpected(RealtimeError(RealtimeError::Kind::ConnectionStart, created.error().message()));
    pending_.push_back(std::move(*created));
    QuicConnection& connection = *pending_.back();
    connection.flush(now);

    const core::Instant handshake_deadline = now + context_.options.setup_timeout;
    while (!connection.handshake_completed()) {
      if (connection.ended()) return std::unexpected(RealtimeError(RealtimeError::Kind::ConnectionFailed, connection.end_text()));
      if (!endpoint_error_.empty()) return std::unexpected(RealtimeError(RealtimeError::Kind::ConnectionFailed, endpoint_error_));
      if (stop_requested()) return std::unexpected(RealtimeError(RealtimeError::Kind::SetupStopped));
      if (clock_.now() >= handshake_deadline) return std::unexpected(RealtimeError(RealtimeError::Kind::ConnectionTimedOut));
      pump(handshake_deadline);
    }
    if (auto authenticated = authenticate_client(connection); !authenticated) {
      return std::unexpected(authenticated.error());
    }
    auto owned = std::move(pending_.back());
    pending_.pop_back();
    return owned;
  }

  std::expected<void, RealtimeError> authenticate_client(QuicConnection& connection) {
    const auto stream = connection.open_bidi_stream();
    if (!stream) return std::unexpected(RealtimeError(RealtimeError::Kind::AuthenticationStream, stream.error().message()));
    connection.write_stream(*stream, context_.token, true);
    const core::Instant deadline = clock_.now() + context_.options.setup_timeout;
    connection.flush(clock_.now());
    for (;;) {
      if (const auto failed = connection.stream_write_error(*stream)) {
        return std::unexpected(RealtimeError(failed->at_fin ? RealtimeError::Kind::AuthenticationFinish : RealtimeError::Kind::AuthenticationSend,
                                             failed->text));
      }
      if (const QuicConnection::StreamIn* in = connection.stream_in(*stream)) {
        if (!in->data.empty()) {
          if (in->data.front() != kTokenAccepted) {
            return std::unexpected(RealtimeError(RealtimeError::Kind::TokenRejected));
          }
          return {};
        }
        if (in->reset) return std::unexpected(RealtimeError(RealtimeError::Kind::AuthenticationFailed, "the stream was reset"));
        if (in->fin) {
          return std::unexpected(RealtimeError(RealtimeError::Kind::AuthenticationFailed, "the stream ended before the answer"));
        }
      }
      if (connection.ended()) return std::unexpected(RealtimeError(RealtimeError::Kind::AuthenticationFailed, connection.end_text()));
      if (!endpoint_error_.empty()) return std::unexpected(RealtimeError(RealtimeError::Kind::AuthenticationFailed, endpoint_error_));
      if (stop_requested()) return std::unexpected(RealtimeError(RealtimeError::Kind::SetupStopped));
      if (clock_.now() >= deadline) return std::unexpected(RealtimeError(RealtimeError::Kind::AuthenticationTimedOut));
      pump(deadline);
    }
  }

  // Offers a received sample to the link; false when nobody listens any more.
  bool deliver(const core::msg::MouseMotion& sample) {
    switch (context_.events(sample)) {
      case MotionDelivery::Delivered:
        undelivered_.reset();
        return true;
      case MotionDelivery::Full:
        undelivered_ = sample;  // only the newest waits
        return true;
      case MotionDelivery::ReceiverGone:
        return false;
    }
    return false;
  }

  // False when the loop must stop.
  bool handle_datagram(const std::vector<std::uint8_t>& datagram) {
    if (datagram.size() != MotionDatagram::kSize) {
      core::log::debug(kTarget, "ignored malformed QUIC motion datagram", {{"bytes", datagram.size()}});
      return true;
    }
    const auto sample = MotionDatagram::decode(datagram);
    if (!sample) {
      core::log::debug(kTarget, "ignored invalid QUIC motion datagram");
      return true;
    }
    const std::uint64_t arrived = core::unix_time_us(clock_);
    if (context_.telemetry)
      context_.telemetry->record_motion_arrival(sample->captured_at_us, sample->sent_at_us, arrived);
    return deliver(*sample);
  }

  // False when the loop must stop.
  bool handle_tick() {
    if (stop_requested()) return false;
    // A newer sample replaces one that found no room at the last tick.
    if (auto newer = context_.mailbox->take()) unsent_ = Unsent{.sample = *newer, .counted = false};
    if (!unsent_) return true;
    const std::uint64_t sent_at = core::unix_time_us(clock_);
    // Counted before it leaves (the peer may report it first), and once however many ticks it
    // takes.
    if (context_.telemetry && !unsent_->counted) {
      context_.telemetry->record_motion_sent(unsent_->sample.captured_at_us, sent_at);
    }
    unsent_->counted = true;
    const auto bytes = MotionDatagram::encode(unsent_->sample, sent_at);
    const auto sent = connection_->send_datagram(bytes, clock_.now());
    if (!sent) {
      core::log::debug(kTarget, "QUIC motion datagram refused", {{"error", sent.error().message()}});
      return false;
    }
    // Right after set-up the connection may still owe the peer frames of its own, which can
    // fill the packets of a tick: the sample waits for the next tick rather than being lost, so
    // the first motion after a crossing arrives.
    if (!*sent) {
      core::log::debug(kTarget, "QUIC motion datagram deferred to the next tick");
      return true;
    }
    unsent_.reset();
    return true;
  }

  void datagram_loop() {
    const core::Duration interval = context_.options.send_interval;
    core::Instant next_tick = clock_.now();
    std::bernoulli_distribution coin(0.5);
    for (;;) {
      if (undelivered_ && !deliver(*undelivered_)) break;
      const core::Instant now = clock_.now();
      const bool tick_due = now >= next_tick;
      const bool datagram_ready = connection_->has_datagram();
      if (!tick_due && !datagram_ready) {
        if (connection_->ended()) break;
        pump(next_tick);
        if (!endpoint_error_.empty()) break;
        continue;
      }
      // Neither has priority, so a flood of datagrams cannot starve the sends, nor the reverse.
      if (datagram_ready && (!tick_due || coin(random_))) {
        if (!handle_datagram(*connection_->take_datagram())) break;
        continue;
      }
      next_tick = now > next_tick + kLateTick ? now + interval : next_tick + interval;
      if (!handle_tick()) break;
    }
    context_.mailbox->set_active(false);
    close_endpoint(0, "motion channel stopped");
  }

  MotionTaskContext context_;
  const core::Clock& clock_;
  QuicTransportConfig transport_;
  SocketAddress local_;
  std::vector<std::uint8_t> receive_buffer_;
  std::minstd_rand random_;
  bool accepting_ = false;
  std::string endpoint_error_;
  std::vector<std::unique_ptr<QuicConnection>> pending_;
  std::unique_ptr<QuicConnection> connection_;
  // The one received sample the link had no room for; a newer one replaces it.
  std::optional<core::msg::MouseMotion> undelivered_;
  // The newest posted sample that no packet could take yet.
  struct Unsent {
    core::msg::MouseMotion sample;
    bool counted = false;  // in the telemetry's sent figures
  };
  std::optional<Unsent> unsent_;
};

}  // namespace

TokenVerdict judge_motion_token(const QuicConnection::StreamIn* in, std::span<const std::uint8_t> token) {
  if (in == nullptr) return TokenVerdict::Pending;
  if (in->reset || in->overflow || in->data.size() > kTokenSize) return TokenVerdict::Refused;
  if (!in->fin) return TokenVerdict::Pending;
  // Constant time: how much of a guess was right must not show in the answer's timing.
  const bool same = in->data.size() == token.size() && !token.empty() &&
                    CRYPTO_memcmp(in->data.data(), token.data(), token.size()) == 0;
  return same ? TokenVerdict::Accepted : TokenVerdict::Refused;
}

bool motion_source_allowed(const SocketAddress& from, const SocketAddress* dial_target) {
  if (!is_local_network_address(from.ip())) return false;
  return dial_target == nullptr || same_endpoint(from, *dial_target);
}

void run_motion_task(MotionTaskContext context) {
  MotionTask task(std::move(context));
  task.run();
}

}  // namespace brindlepot::net
