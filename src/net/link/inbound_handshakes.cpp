#include "net/link/inbound_handshakes.h"

#include <algorithm>
#include <string>
#include <utility>

#include "core/base/log.h"

namespace brindlepot::net {
namespace {

constexpr std::string_view kTarget = "brindlepot_net::link";
// Reads and writes here follow a readiness report, or send a message far smaller than a fresh
// socket's buffer; the time-out only keeps a surprise from holding the listener.
constexpr std::chrono::milliseconds kStepTimeout{200};

void log_closed(const SocketAddress& peer, std::string_view why) {
  core::log::debug(kTarget, "closed an accepted connection before its session",
                   {{"peer", peer.ip().to_string()}, {"reason", why}});
}

}  // namespace

InboundHandshakes::InboundHandshakes(DeviceIdentity identity, core::Duration handshake_timeout,
                                     const core::Clock& clock)
    : identity_(std::move(identity)), handshake_timeout_(handshake_timeout), clock_(clock) {}

void InboundHandshakes::admit(TcpStream stream, SocketAddress peer) {
  if (!stream.set_timeouts(kStepTimeout)) return;
  make_room_for(peer.ip());
  waiting_.push_back(Arrival{.stream = std::move(stream),
                             .peer = peer,
                             .steps = std::nullopt,
                             .received = {},
                             .deadline = clock_.now() + kFirstMessageWait});
}

void InboundHandshakes::make_room_for(const core::IpAddress& source) {
  const auto same_source = [&source](const Arrival& arrival) { return arrival.peer.ip() == source; };
  if (static_cast<std::size_t>(std::ranges::count_if(waiting_, same_source)) >= kMaxPerSource) {
    const auto oldest = std::ranges::find_if(waiting_, same_source);
    log_closed(oldest->peer, "a newer connection from its address");
    waiting_.erase(oldest);
  }
  if (waiting_.size() < kMaxConnections) return;
  auto oldest = std::ranges::find_if(waiting_, [](const Arrival& arrival) { return !arrival.steps; });
  if (oldest == waiting_.end()) oldest = waiting_.begin();
  log_closed(oldest->peer, "too many connections at once");
  waiting_.erase(oldest);
}

std::vector<const Socket*> InboundHandshakes::sockets() const {
  std::vector<const Socket*> sockets;
  sockets.reserve(waiting_.size());
  for (const Arrival& arrival : waiting_) sockets.push_back(&arrival.stream.socket());
  return sockets;
}

std::expected<std::size_t, NetError> InboundHandshakes::missing_bytes(const Arrival& arrival) const {
  const std::vector<std::uint8_t>& received = arrival.received;
  if (received.size() < 2) return 2 - received.size();
  auto length = handshake_message_length(std::span<const std::uint8_t, 2>(received.data(), 2));
  if (!length) return std::unexpected(std::move(length.error()));
  return 2 + *length - received.size();
}

InboundHandshakes::Progress InboundHandshakes::advance(Arrival& arrival) {
  const auto fail = [&arrival](const NetError& error) {
    log_closed(arrival.peer, error.message());
    return Progress::Failed;
  };
  auto missing = missing_bytes(arrival);
  if (!missing) return fail(missing.error());
  // Only the message under way is read: what follows the last one belongs to the session.
  const std::size_t had = arrival.received.size();
  arrival.received.resize(had + *missing);
  auto read = arrival.stream.read_some(std::span(arrival.received).subspan(had));
  if (!read) return fail(NetError(read.error()));
  arrival.received.resize(had + *read);
  if (*read == 0) {
    log_closed(arrival.peer, "the peer closed it");
    return Progress::Failed;
  }
  missing = missing_bytes(arrival);
  if (!missing) return fail(missing.error());
  if (*missing > 0) return Progress::Waiting;

  if (!arrival.steps) {
    auto steps = HandshakeSteps::start(identity_, HandshakeRole::Responder);
    if (!steps) return fail(steps.error());
    arrival.steps.emplace(std::move(*steps));
  }
  const auto message = std::span<const std::uint8_t>(arrival.received).subspan(2);
  if (auto taken = arrival.steps->read(message); !taken) return fail(taken.error());
  arrival.received.clear();
  if (arrival.steps->is_finished()) return Progress::Done;
  auto frame = arrival.steps->write_frame();
  if (!frame) return fail(frame.error());
  if (auto sent = arrival.stream.write_all(*frame); !sent) return fail(NetError(sent.error()));
  arrival.deadline = clock_.now() + handshake_timeout_;
  return Progress::Waiting;
}

std::vector<AcceptedPeer> InboundHandshakes::step(const std::vector<bool>& readable) {
  std::vector<AcceptedPeer> done;
  std::vector<bool> remove(waiting_.size(), false);
  for (std::size_t i = 0; i < waiting_.size() && i < readable.size(); ++i) {
    if (!readable[i]) continue;
    Arrival& arrival = waiting_[i];
    switch (advance(arrival)) {
      case Progress::Waiting:
        break;
      case Progress::Failed:
        remove[i] = true;
        break;
      case Progress::Done: {
        remove[i] = true;
        auto outcome = arrival.steps->finish(identity_);
        if (!outcome) {
          log_closed(arrival.peer, outcome.error().message());
          break;
        }
        done.push_back(
            AcceptedPeer{.stream = std::move(arrival.stream), .peer = arrival.peer, .handshake = std::move(*outcome)});
        break;
      }
    }
  }
  const core::Instant now = clock_.now();
  for (std::size_t i = 0; i < waiting_.size(); ++i) {
    if (remove[i] || now < waiting_[i].deadline) continue;
    log_closed(waiting_[i].peer, waiting_[i].steps ? "its handshake timed out" : "it sent no handshake in time");
    remove[i] = true;
  }
  std::deque<Arrival> kept;
  for (std::size_t i = 0; i < waiting_.size(); ++i) {
    if (!remove[i]) kept.push_back(std::move(waiting_[i]));
  }
  waiting_ = std::move(kept);
  return done;
}

std::optional<core::Duration> InboundHandshakes::next_deadline_in() const {
  if (waiting_.empty()) return std::nullopt;
  core::Instant earliest = waiting_.front().deadline;
  for (const Arrival& arrival : waiting_) earliest = std::min(earliest, arrival.deadline);
  const core::Instant now = clock_.now();
  return earliest > now ? earliest - now : core::Duration::zero();
}

}  // namespace brindlepot::net
