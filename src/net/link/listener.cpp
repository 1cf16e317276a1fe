#include "net/link/listener.h"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <vector>
#include <utility>

#include "core/base/log.h"
#include "net/sockets/readiness.h"

namespace brindlepot::net {
namespace {

constexpr std::string_view kTarget = "brindlepot_net::link";
constexpr std::chrono::milliseconds kStopCheck{20};

// Sleeps `pause` on the link's clock in short steps, returning early once stopping is set.
void pause_unless_stopping(LinkShared& shared, core::Duration pause) {
  const core::Clock& clock = shared.clock();
  const core::Instant end = clock.now() + pause;
  while (!shared.stopping.load()) {
    const core::Instant now = clock.now();
    if (now >= end) return;
    clock.sleep_for(std::min<core::Duration>(end - now, kStopCheck));
  }
}

}  // namespace

SocketHandover::Offer SocketHandover::offer(AcceptedPeer accepted, bool session_running) {
  // Connections leave this function's scope (and are closed) after the lock is released.
  std::optional<AcceptedPeer> dropped;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return Offer::Closed;
    const core::IpAddress source = accepted.peer.ip();
    if (!session_running && handshaking_ == source) return Offer::Refused;
    const auto same = std::find_if(waiting_.begin(), waiting_.end(),
                                   [&source](const AcceptedPeer& waiting) { return waiting.peer.ip() == source; });
    if (same != waiting_.end()) {
      dropped = std::move(*same);
      waiting_.erase(same);
      ++superseded_;
    } else if (waiting_.size() >= kMaxWaiting) {
      return Offer::Refused;
    }
    waiting_.push_back(std::move(accepted));
  }
  arrived_.notify_all();
  return Offer::Waiting;
}

bool SocketHandover::is_closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

std::optional<AcceptedPeer> SocketHandover::try_take() {
  std::lock_guard lock(mutex_);
  if (waiting_.empty()) return std::nullopt;
  AcceptedPeer oldest = std::move(waiting_.front());
  waiting_.pop_front();
  return oldest;
}

std::optional<AcceptedPeer> SocketHandover::take_for(std::chrono::nanoseconds timeout) {
  std::unique_lock lock(mutex_);
  arrived_.wait_for(lock, timeout, [this] { return !waiting_.empty() || closed_; });
  if (waiting_.empty()) return std::nullopt;
  AcceptedPeer oldest = std::move(waiting_.front());
  waiting_.pop_front();
  return oldest;
}

void SocketHandover::set_handshaking(std::optional<core::IpAddress> source) {
  std::lock_guard lock(mutex_);
  handshaking_ = source;
}

void SocketHandover::close() {
  std::deque<AcceptedPeer> waiting;
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    waiting = std::exchange(waiting_, {});
  }
  arrived_.notify_all();
}

std::uint64_t SocketHandover::superseded() const {
  std::lock_guard lock(mutex_);
  return superseded_;
}

ListenerStep listener_step(TcpListener& listener, InboundHandshakes& arrivals, SocketHandover& handover,
                           LinkShared& shared, const PeerAddressRule& rule) {
  std::vector<const Socket*> sockets{&listener.socket()};
  const std::vector<const Socket*> arriving = arrivals.sockets();
  sockets.insert(sockets.end(), arriving.begin(), arriving.end());
  core::Duration wait = kAcceptSlice;
  if (const auto next = arrivals.next_deadline_in()) wait = std::min(wait, *next);
  const auto ready = wait_readable(sockets, std::chrono::ceil<std::chrono::milliseconds>(wait));
  if (!ready) {
    core::log::debug(kTarget, "waiting for connections failed", {{"error", ready.error().message()}});
    pause_unless_stopping(shared, kAcceptErrorPause);
    return shared.stopping.load() ? ListenerStep::End : ListenerStep::Continue;
  }

  std::optional<TcpListener::Accepted> accepted;
  if ((*ready)[0]) {
    auto taken = listener.accept_for(std::chrono::milliseconds::zero());
    if (taken) {
      accepted = std::move(*taken);
    } else if (!taken.error().is_timed_out() && !shared.stopping.load()) {
      core::log::debug(kTarget, "accept failed", {{"error", taken.error().message()}});
      pause_unless_stopping(shared, kAcceptErrorPause);
    }
  }
  // A connection accepted now (PeerLink::stop's own, say) is closed on the way out.
  if (shared.stopping.load() || handover.is_closed()) return ListenerStep::End;

  for (AcceptedPeer& done : arrivals.step(std::vector<bool>(ready->begin() + 1, ready->end()))) {
    const std::string peer = done.peer.ip().to_string();
    switch (handover.offer(std::move(done), shared.connected.load())) {
      case SocketHandover::Offer::Waiting: break;
      case SocketHandover::Offer::Refused:
        core::log::debug(kTarget, "refused a connection while its source is served or the line is full",
                         {{"peer", peer}});
        break;
      case SocketHandover::Offer::Closed: return ListenerStep::End;
    }
  }

  if (!accepted) return ListenerStep::Continue;
  if (!rule(accepted->peer.ip())) {
    core::log::warn(kTarget, "refused a connection from a non-local address",
                    {{"peer", accepted->peer.ip().to_string()}});
    return ListenerStep::Continue;
  }
  arrivals.admit(std::move(accepted->stream), accepted->peer);
  return ListenerStep::Continue;
}

void run_listener(TcpListener listener, InboundHandshakes arrivals, std::shared_ptr<SocketHandover> handover,
                  std::shared_ptr<LinkShared> shared, PeerAddressRule rule) {
  while (listener_step(listener, arrivals, *handover, *shared, rule) == ListenerStep::Continue) {
  }
}

}  // namespace brindlepot::net
